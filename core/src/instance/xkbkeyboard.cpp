// The instance-wide part of the keyboard layouts and Compose; xkbkeyboard_context.cpp has the
// part of each input context.

#include "xkbkeyboard.h"

#include <kemro/core/globalconfig.h>
#include <kemro/utils/log.h>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kemro {

namespace xkb {

// Builds and owns the libxkbcommon objects that input contexts share, and remembers what displays
// report about their keyboards. The constructor opens the context first and then the Compose table
// from it; keymaps are compiled later, on demand, from the parameters that apply to the asking
// display, and stay cached until something clears them. Changed parameters drop just the caches
// they reached, and the boolean result tells the caller to drop the states built on them. Each
// operator of the deleter releases one reference, so an object lives on while another libxkbcommon
// object still holds it.
void Unref::operator()(xkb_compose_state *state) const noexcept { xkb_compose_state_unref(state); }
void Unref::operator()(xkb_compose_table *table) const noexcept { xkb_compose_table_unref(table); }
void Unref::operator()(xkb_context *context) const noexcept { xkb_context_unref(context); }
void Unref::operator()(xkb_keymap *keymap) const noexcept { xkb_keymap_unref(keymap); }
void Unref::operator()(xkb_state *state) const noexcept { xkb_state_unref(state); }

} // namespace xkb

namespace {

constexpr auto fallbackComposeLocale = "en_US.UTF-8";
const XkbParameters defaultParameters{"evdev", "pc101", ""};

xkb::Ptr<xkb_compose_table> composeTableFor(xkb_context *context, const std::string &locale) {
    return xkb::Ptr<xkb_compose_table>(
        xkb_compose_table_new_from_locale(context, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS));
}

/// The user's Compose file that libxkbcommon would open before the locale's, when that is no
/// regular file.
std::optional<std::string> irregularComposeFile() {
    // The candidates follow the order in which libxkbcommon looks for a user file: XCOMPOSEFILE,
    // the configuration directory, then the home directory.
    std::vector<std::string> candidates;
    if (const char *file = std::getenv("XCOMPOSEFILE")) {
        candidates.emplace_back(file);
    }
    const char *home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME counts as unset, so the path under HOME takes its place.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        candidates.push_back(std::string(config) + "/XCompose");
    } else if (home) {
        candidates.push_back(std::string(home) + "/.config/XCompose");
    }
    if (home) {
        candidates.push_back(std::string(home) + "/.XCompose");
    }
    for (auto &candidate : candidates) {
        // The first candidate that exists decides, even when a later one is irregular. stat
        // follows symbolic links, so a link to a regular file passes, and a path that cannot be
        // examined is skipped.
        if (struct stat status{}; stat(candidate.c_str(), &status) == 0) {
            return S_ISREG(status.st_mode) ? std::nullopt : std::optional(std::move(candidate));
        }
    }
    return std::nullopt;
}

xkb::Ptr<xkb_compose_table> openComposeTable(xkb_context *context) {
    if (!context) {
        return nullptr;
    }
    // libxkbcommon would wait in its open for a writer of a named pipe.
    if (const auto file = irregularComposeFile()) {
        KEMRO_LOG(Error) << "Compose file " << *file
                         << " is not a regular file. No compose table is loaded.";
        return nullptr;
    }
    if (auto table = composeTableFor(context, composeLocale())) {
        return table;
    }
    KEMRO_LOG(Info) << "Trying to fallback to compose table for " << fallbackComposeLocale;
    if (auto table = composeTableFor(context, fallbackComposeLocale)) {
        return table;
    }
    KEMRO_LOG(Warn) << "No compose table is loaded, you may want to check your locale settings.";
    return nullptr;
}

xkb::Ptr<xkb_context> openContext() {
    xkb::Ptr<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (context) {
        xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    }
    return context;
}

} // namespace

std::string composeLocale() {
    for (const auto *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const auto *value = std::getenv(name)) {
            return value;
        }
    }
    return "C";
}

XkbKeyboard::XkbKeyboard(const GlobalConfig &config)
    : config_(config), context_(openContext()), composeTable_(openComposeTable(context_.get())) {}

XkbKeyboard::~XkbKeyboard() = default;

xkb_keymap *XkbKeyboard::keymap(const std::string &display, const std::string &layout,
                                const std::string &variant) {
    auto &cache = keymaps_[display];
    // Layout us without a variant gives the key "us-", and de with neo gives "de-neo".
    auto key = layout + "-" + variant;
    // A cached null counts as found, so a layout that failed to compile is not tried again until
    // the cache is cleared.
    if (auto found = cache.find(key); found != cache.end()) {
        return found->second.get();
    }
    const auto &parameters = parametersFor(display);
    // The override replaces the options alone; rules and model still come from the display's
    // parameters.
    const auto &options =
        config_.overrideXkbOption() ? config_.customXkbOption() : parameters.options;
    // Every name is given, even when empty, so that the XKB_DEFAULT_* variables never fill one in.
    const xkb_rule_names names{parameters.rules.c_str(), parameters.model.c_str(), layout.c_str(),
                               variant.c_str(), options.c_str()};
    xkb::Ptr<xkb_keymap> compiled;
    if (context_) {
        compiled.reset(
            xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    // The cache owns the keymap and the caller gets a borrowed pointer, so whoever needs it past
    // the next clearing must hold a reference of its own.
    return cache.emplace(std::move(key), std::move(compiled)).first->second.get();
}

const XkbParameters &XkbKeyboard::parametersFor(const std::string &display) const {
    if (auto found = parameters_.find(display); found != parameters_.end()) {
        return found->second;
    }
    // A display without its own parameters borrows those of the first display in key order; the
    // built-in names apply only while no display has reported anything.
    return parameters_.empty() ? defaultParameters : parameters_.begin()->second;
}

bool XkbKeyboard::setParameters(const std::string &display, XkbParameters parameters) {
    // try_emplace leaves parameters unmoved when the display already has an entry, so the
    // comparison and the assignment below still see the full value.
    auto [stored, added] = parameters_.try_emplace(display, std::move(parameters));
    if (added) {
        return false;
    }
    if (stored->second == parameters) {
        return false;
    }
    stored->second = std::move(parameters);
    // Displays without parameters of their own compiled theirs with those of some display, maybe
    // this one.
    keymaps_[display].clear();
    for (auto &[other, cache] : keymaps_) {
        if (!parameters_.contains(other)) {
            cache.clear();
        }
    }
    return true;
}

bool XkbKeyboard::reachedBy(const std::string &display, const std::string &changed) const {
    return display == changed || !parameters_.contains(display);
}

void XkbKeyboard::updateStateMask(const std::string &display, XkbStateMask mask) {
    stateMasks_[display] = mask;
}

void XkbKeyboard::clearStateMask(const std::string &display) { stateMasks_.erase(display); }

const XkbStateMask *XkbKeyboard::stateMask(const std::string &display) const {
    auto found = stateMasks_.find(display);
    return found == stateMasks_.end() ? nullptr : &found->second;
}

} // namespace kemro
