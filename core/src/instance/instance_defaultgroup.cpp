// The first groups, from the keyboard layouts and the preferred input method of the locale, and
// the choice of a focus group for a display.

#include "configfile.h"
#include "instanceprivate.h"

#include <kemro/config/configuration.h>
#include <kemro/config/option.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/focusgroup.h>
#include <kemro/utils/i18n.h>
#include <kemro/utils/log.h>
#include <kemro/utils/orderedset.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <fcntl.h>
#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace kemro {

namespace {

/// The locale defaults file in "default" of the package data.
class DefaultInputMethod : public Configuration {
    KEMRO_CONFIGURATION(DefaultInputMethod);

    Option<std::vector<std::string>> defaultInputMethods{this, "DefaultInputMethod",
                                                         "DefaultInputMethod"};
    Option<std::vector<std::string>> extraLayouts{this, "ExtraLayout", "ExtraLayout"};
};

/// The language of messages, without encoding and modifier; "C" when nothing names one.
std::string messagesLocale() {
    std::string locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char *value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    }
    locale = stringutils::trim(locale);
    locale = locale.substr(0, locale.find('.'));
    locale = locale.substr(0, locale.find('@'));
    return locale.empty() ? "C" : locale;
}

DefaultInputMethod readLocaleDefaults(const std::string &locale) {
    RawConfig raw;
    try {
        raw = readConfigFile(StandardPath::Type::PkgData, "default/" + locale);
    } catch (const std::exception &error) {
        // Only the choice of the first groups depends on it.
        KEMRO_LOG(Error) << error.what();
    }
    DefaultInputMethod defaults;
    defaults.load(raw);
    return defaults;
}

struct DisplayScore {
    std::string_view display;
    int exact;
    int prefix;
};

// Without a hint, a Wayland display is preferred to an X11 one.
constexpr std::array unhintedScores = {
    DisplayScore{"x11:", 2, 1},
    DisplayScore{"wayland:", 4, 3},
};

int scoreForGroup(const FocusGroup &group, const std::string &hint) {
    const auto &display = group.display();
    if (!hint.empty()) {
        return display == hint ? 2 : display.starts_with(hint) ? 1 : -1;
    }
    for (const auto &row : unhintedScores) {
        if (display == row.display) {
            return row.exact;
        }
        if (display.starts_with(row.display)) {
            return row.prefix;
        }
    }
    return -1;
}

} // namespace

void InstancePrivate::buildDefaultGroup(InputMethodManager &manager) {
    OrderedSet<std::string> layouts;
    if (manager.entry("keyboard-us")) {
        layouts.pushBack("us");
    }
    const auto defaults = readLocaleDefaults(messagesLocale());
    for (const auto &layout : *defaults.extraLayouts) {
        if (manager.entry("keyboard-" + layout)) {
            layouts.pushBack(layout);
        }
    }
    if (layouts.empty()) {
        layouts.pushBack("us");
    }
    std::string preferred;
    for (const auto &name : *defaults.defaultInputMethods) {
        if (manager.entry(name)) {
            preferred = name;
            break;
        }
    }
    std::vector<std::string> names;
    for (const auto &layout : layouts) {
        const auto name =
            layouts.size() == 1
                ? translateDomain(frameworkDomain, "Default")
                : fmt::format(fmt::runtime(translateDomain(frameworkDomain, "Group {}")),
                              manager.groupCount() + 1);
        manager.addEmptyGroup(name);
        names.push_back(name);
        InputMethodGroup group(name);
        group.inputMethodList().emplace_back("keyboard-" + layout);
        if (!preferred.empty()) {
            group.inputMethodList().emplace_back(preferred);
        }
        group.setDefaultLayout(layout);
        KEMRO_LOG(Info) << "Items in " << name << ": " << group.inputMethodList();
        manager.setGroup(std::move(group));
    }
    KEMRO_LOG(Info) << "Generated groups: " << names;
    manager.setGroupOrder(names);
}

FocusGroup *Instance::defaultFocusGroup(const std::string &displayHint) {
    int best = 0;
    FocusGroup *result = nullptr;
    d_->icManager.foreachGroup([&](FocusGroup *group) {
        if (const int score = scoreForGroup(*group, displayHint); score > best) {
            best = score;
            result = group;
        }
        return true;
    });
    return result;
}

} // namespace kemro
