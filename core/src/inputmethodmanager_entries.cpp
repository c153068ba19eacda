// Collecting the entries of the input method manager from description files and from engines.
// The first entry of a unique name wins, and description files come first.

#include "configfile.h"
#include "inputmethodinfo.h"
#include "inputmethodmanagerprivate.h"

#include <kemro/core/addonmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>

#include <fcntl.h>

namespace kemro {

namespace {

constexpr std::string_view descriptionSuffix = ".conf";

bool isAcceptable(const InputMethodEntry &entry, const std::unordered_set<std::string> &addons) {
    return !entry.name().empty() && !entry.uniqueName().empty() && !entry.addon().empty() &&
           addons.contains(entry.addon());
}

} // namespace

void InputMethodManagerPrivate::collectEntries() {
    const auto addons = addonManager->addonNames(AddonCategory::InputMethod);
    collectFromDescriptionFiles(addons);
    collectFromEngines(addons);
}

void InputMethodManagerPrivate::collectFromDescriptionFiles(
    const std::unordered_set<std::string> &addons) {
    const auto &paths = StandardPath::global();
    timestamp = paths.timestamp(StandardPath::Type::PkgData, "inputmethod");
    const auto files = paths.locateWithFilter(StandardPath::Type::PkgData, "inputmethod",
                                              filter::Suffix(std::string(descriptionSuffix)));
    for (const auto &[fileName, path] : files) {
        auto uniqueName = fileName.substr(0, fileName.size() - descriptionSuffix.size());
        if (entries.contains(uniqueName)) {
            continue;
        }
        auto entry =
            entryFromDescription(uniqueName, readConfigFile(StandardPath::Type::PkgData, path));
        if (entry && isAcceptable(*entry, addons)) {
            entries.emplace(std::move(uniqueName), std::move(*entry));
        }
    }
}

void InputMethodManagerPrivate::collectFromEngines(const std::unordered_set<std::string> &addons) {
    for (const auto &name : addons) {
        const auto *info = addonManager->addonInfo(name);
        if (!info || info->onDemand()) {
            continue;
        }
        auto *addon = addonManager->lookupAddon(name);
        if (!addon) {
            KEMRO_LOG(Warn) << "Failed to load input method addon: " << name;
            continue;
        }
        // A description may call anything an input method addon; only an engine lists entries.
        auto *engine = dynamic_cast<InputMethodEngine *>(addon);
        if (!engine) {
            KEMRO_LOG(Warn) << "Input method addon " << name << " is not an input method engine";
            continue;
        }
        auto listed = engine->listInputMethods();
        KEMRO_LOG(Info) << "Found " << listed.size() << " input method(s) in addon " << name;
        for (auto &entry : listed) {
            if (isAcceptable(entry, addons) && entry.addon() == name &&
                !entries.contains(entry.uniqueName())) {
                auto uniqueName = entry.uniqueName();
                entries.emplace(std::move(uniqueName), std::move(entry));
            }
        }
    }
}

} // namespace kemro
