// Collecting the entries of the input method manager from description files and from engines.
// The first entry of a unique name wins, and description files come first. What is left out is
// said, with the file or the engine that gave it, since it is otherwise only missed later.

#include "configfile.h"
#include "inputmethodinfo.h"
#include "inputmethodmanagerprivate.h"
#include "searchorder.h"

#include <kemro/config/configuration.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>

#include <fcntl.h>

#include <optional>

namespace kemro {

namespace {

// Fills the entry table in two passes that share one set of addon names, those of Category
// InputMethod. The first pass turns description files into entries and admits them through
// isAcceptable; the second asks the engines for their lists and filters them through whyDropped.
// Both passes only add to the table, so collecting again on a refresh keeps the entries already
// there, along with pointers to them.
constexpr std::string_view descriptionSuffix = ".conf";

// The conditions here and the explanations in whyUnusable belong together: a new condition needs
// its own reason there, or the warning will name the wrong cause.
bool isAcceptable(const InputMethodEntry &entry, const std::unordered_set<std::string> &addons) {
    return !entry.name().empty() && !entry.uniqueName().empty() && !entry.addon().empty() &&
           addons.contains(entry.addon());
}

std::string categoryName(AddonCategory category) {
    const auto names = configEnumNames(category);
    // The enum's numeric value serves as the index into its names; a value beyond them is shown as
    // a number.
    const auto index = static_cast<std::size_t>(category);
    return index < names.size() ? names[index] : std::to_string(index);
}

/// Why a description's entry is not acceptable.
std::string whyUnusable(const RawConfig &description, const InputMethodEntry &entry,
                        const AddonManager &addonManager) {
    if (entry.uniqueName().empty()) {
        return "its file name gives no input method name";
    }
    const bool noName = entry.name().empty();
    const bool noAddon = entry.addon().empty();
    if (noName || noAddon) {
        std::string missing;
        // The section is also reported as missing when it yields neither key and setsKeysOutside
        // finds them elsewhere, since naming the absent keys would mislead someone who did write
        // them.
        if (!description.get("InputMethod") ||
            (noName && noAddon && setsKeysOutside(description, "InputMethod", {"Name", "Addon"}))) {
            missing = "no [InputMethod] section";
        } else if (noName && noAddon) {
            missing = "no Name and no Addon";
        } else {
            missing = noName ? "no Name" : "no Addon";
        }
        return "an input method needs Name and Addon, and it has " + missing;
    }
    // Name, unique name and addon are all set by now, so it was the test against the addon set
    // that failed. What remains is to tell an addon that the manager knows from one it does not.
    if (const auto *info = addonManager.addonInfo(entry.addon())) {
        return "its Addon " + entry.addon() + " has Category " + categoryName(info->category()) +
               ", and only an addon of Category InputMethod provides input methods";
    }
    return "its Addon " + entry.addon() +
           " names no addon that has a valid description and did not fail to load";
}

/// Why an entry that an engine lists is left out; nothing when it is kept.
std::optional<std::string>
whyDropped(const InputMethodEntry &entry, const std::string &engine,
           const std::unordered_map<std::string, InputMethodEntry> &known) {
    if (entry.uniqueName().empty()) {
        return "it has no unique name";
    }
    if (entry.name().empty()) {
        return "it has no name";
    }
    if (entry.addon() != engine) {
        return "it names the addon \"" + entry.addon() + "\", and an engine lists only its own";
    }
    // An entry already stored for this same engine is no conflict: its description file or an
    // earlier collection may have supplied it. Only another addon holding the name causes a drop.
    if (const auto found = known.find(entry.uniqueName());
        found != known.end() && found->second.addon() != engine) {
        return "addon " + found->second.addon() + " offers an input method of that name first";
    }
    return std::nullopt;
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
    // Taken before the directory is listed, so that a file changed while the pass runs can still
    // look newer to checkUpdate.
    timestamp = paths.timestamp(StandardPath::Type::PkgData, "inputmethod");
    const auto files = paths.locateWithFilter(StandardPath::Type::PkgData, "inputmethod",
                                              filter::Suffix(std::string(descriptionSuffix)));
    for (const auto &[fileName, path] : files) {
        // "keyboard-us.conf" has 16 characters and the suffix 5, which leaves the 11 of
        // "keyboard-us". The subtraction relies on the filter: a name shorter than the suffix
        // would wrap around.
        auto uniqueName = fileName.substr(0, fileName.size() - descriptionSuffix.size());
        // Checked before the file is read, so a refresh picks up new descriptions but not edits to
        // those already in the table.
        if (entries.contains(uniqueName)) {
            continue;
        }
        reportHiddenCopies(paths, StandardPath::Type::PkgData, "inputmethod/" + fileName,
                           "input method " + uniqueName);
        const auto description = readConfigFile(StandardPath::Type::PkgData, path);
        std::optional<InputMethodEntry> entry;
        {
            const ConfigFileScope file(path);
            entry = entryFromDescription(uniqueName, description);
        }
        // A description that is switched off is skipped without a warning. It leaves nothing in
        // the table, so an engine that lists the same name can still supply the entry.
        if (!entry) {
            continue;
        }
        if (isAcceptable(*entry, addons)) {
            entries.emplace(std::move(uniqueName), std::move(*entry));
        } else {
            KEMRO_LOG(Warn) << "Skipped the input method description " << path << ": "
                            << whyUnusable(description, *entry, *addonManager) << ".";
        }
    }
}

void InputMethodManagerPrivate::collectFromEngines(const std::unordered_set<std::string> &addons) {
    // This loop only warns. It finds loaded engines whose Category keeps them out of the addon
    // set, and which the loop below would therefore pass over silently.
    for (const auto &name : addonManager->loadedAddonNames()) {
        const auto *info = addonManager->addonInfo(name);
        if (info && info->category() != AddonCategory::InputMethod &&
            dynamic_cast<InputMethodEngine *>(addonManager->lookupAddon(name))) {
            KEMRO_LOG(Warn) << "Addon " << name
                            << " is an input method engine, but its Category is "
                            << categoryName(info->category())
                            << ": none of its input methods is offered, as only an addon of "
                               "Category InputMethod provides them.";
        }
    }
    for (const auto &name : addons) {
        const auto *info = addonManager->addonInfo(name);
        // An on-demand addon is not looked up just to list its input methods; in this collection
        // they can come only from description files.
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
        // Counts each accepted entry, including those already in the table. An engine that lists
        // three, two of them known from description files, is logged with 3 although one is added.
        std::size_t kept = 0;
        for (auto &entry : engine->listInputMethods()) {
            if (const auto dropped = whyDropped(entry, name, entries)) {
                KEMRO_LOG(Warn) << "Dropped the input method \"" << entry.uniqueName()
                                << "\" that addon " << name << " lists: " << *dropped << ".";
                continue;
            }
            ++kept;
            // The stored entry stays as it is, so what a description file said about an input
            // method prevails over what the engine says.
            if (!entries.contains(entry.uniqueName())) {
                // The key is copied out first because the entry gives up its data when it is moved
                // into the table.
                auto uniqueName = entry.uniqueName();
                entries.emplace(std::move(uniqueName), std::move(entry));
            }
        }
        KEMRO_LOG(Info) << "Found " << kept << " input method(s) in addon " << name;
    }
}

} // namespace kemro
