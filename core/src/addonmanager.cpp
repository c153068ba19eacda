// The addon manager: finding descriptions, loading in dependency order, lookups and unloading.

#include <kemro/core/addonmanager.h>

#include "addonloaders.h"
#include "configfile.h"
#include "generations.h"
#include "searchorder.h"

#include <kemro/config/configuration.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/instance.h>
#include <kemro/core/version.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <fcntl.h>

#include <optional>
#include <stdexcept>
#include <utility>

namespace kemro {
namespace {

constexpr std::string_view descriptionSuffix = ".conf";
constexpr const char *reentrantLoad =
    "loadAddons is not reentrant, do not call addon(.., true) in constructor of addon";

/// What the dependencies of an addon allow in the current pass.
enum class DependencyCheck : int {
    Satisfied = 0,
    Pending = 1,
    Requested = 2, ///< An on-demand dependency was requested just now.
    Failed = 3,
};

RawConfig readDescription(const std::string &path) {
    return readConfigFile(StandardPath::Type::PkgData, path);
}

/// What keeps a description from being valid, as a writer would look for it: a header or key
/// that is spelt a little differently reads as missing.
std::string whyInvalid(const RawConfig &description, const AddonInfo &info) {
    if (info.uniqueName().empty()) {
        return "its file name gives no addon name";
    }
    std::string missing;
    // A subsection such as [Addon/Dependencies] makes the section without its header.
    if (!description.get("Addon") || (info.type().empty() && info.library().empty() &&
                                      setsKeysOutside(description, "Addon", {"Type", "Library"}))) {
        missing = "no [Addon] section";
    } else if (info.type().empty() && info.library().empty()) {
        missing = "no Type and no Library";
    } else {
        missing = info.type().empty() ? "no Type" : "no Library";
    }
    return "an addon needs both Type and Library, and it has " + missing;
}

/// A version that does not read makes the addon 0.1.0, which a dependent that asks for more
/// refuses far from the file.
void reportUnreadVersion(const RawConfig &description, const AddonInfo &info,
                         const std::string &path) {
    if (const auto version = description.get("Addon/Version");
        version && !SemanticVersion::parse(version->value())) {
        KEMRO_LOG(Warn) << "The Version \"" << version->value() << "\" of addon "
                        << info.uniqueName() << " in " << path
                        << " is not MAJOR.MINOR.PATCH: the addon counts as version "
                        << info.version().toString() << ".";
    }
}

OverrideEnabled overrideFor(const std::string &name, const std::unordered_set<std::string> &enabled,
                            const std::unordered_set<std::string> &disabled) {
    if (enabled.contains("all") || enabled.contains(name)) {
        return OverrideEnabled::ForceEnabled;
    }
    if (disabled.contains("all") || disabled.contains(name)) {
        return OverrideEnabled::ForceDisabled;
    }
    return OverrideEnabled::NotOverridden;
}

/// Sets a flag for as long as it lives.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }

    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &flag_;
};

} // namespace

/// The manager's record of one addon with a valid description.
class Addon {
public:
    explicit Addon(const std::string &name) : info(name) {}

    bool isLoadable() const { return info.isValid() && info.isEnabled() && !failed; }
    bool isLoaded() const { return instance != nullptr; }

    AddonInfo info;
    bool failed = false; // Never reset: a failed addon stays failed for this record.
    std::unique_ptr<AddonInstance> instance; // Destroyed first; it may still read `info`.
};

class AddonManagerPrivate {
public:
    AddonManagerPrivate(AddonManager *q, std::string addonConfigDir)
        : q(q), addonConfigDir(std::move(addonConfigDir)),
          version(*SemanticVersion::parse(KEMRO_VERSION_STRING)) {}

    static const AddonManagerPrivate &of(const AddonManager &manager) { return *manager.d_; }

    Addon *find(const std::string &name) const {
        const auto found = addons.find(name);
        return found == addons.end() ? nullptr : found->second.get();
    }

    void readDescriptions(const std::unordered_set<std::string> &enabled,
                          const std::unordered_set<std::string> &disabled);
    std::vector<Addon *> dependencyOrder() const;
    void runLoadLoop();
    bool instanceExiting() const { return instance && instance->exiting(); }
    /// Whether trying changed what a later pass would find.
    bool tryLoad(Addon &addon);
    DependencyCheck checkDependencies(const Addon &addon);
    /// Why a dependency fails its dependent; nothing when it does not.
    std::optional<std::string> whyUnmet(const std::string &name,
                                        const SemanticVersion &minimum) const;
    void loadWithLoader(Addon &addon);

    AddonManager *const q;
    const std::string addonConfigDir;
    bool unloading = false;
    bool inLoad = false;
    // Loaded addons are gone (unload) before this is destroyed; what is left never ran any code.
    std::unordered_map<std::string, std::unique_ptr<Addon>> addons;
    // Destroyed before the records above: they only make addons.
    std::unordered_map<std::string, std::unique_ptr<AddonLoader>> loaders;
    std::unordered_set<std::string> requested;
    std::vector<std::string> loadOrder;
    Instance *instance = nullptr;
    EventLoop *eventLoop = nullptr;
    std::int64_t timestamp = 0;
    std::uint64_t generation = 0;
    const SemanticVersion version;
    std::unordered_map<std::string, std::vector<std::string>> addonOptions;
};

void AddonManagerPrivate::readDescriptions(const std::unordered_set<std::string> &enabled,
                                           const std::unordered_set<std::string> &disabled) {
    const auto &paths = StandardPath::global();
    KEMRO_LOG(Info) << "Data directories, in search order: "
                    << searchOrder(paths, StandardPath::Type::PkgData);
    timestamp = paths.timestamp(StandardPath::Type::PkgData, addonConfigDir);
    const auto files = paths.locateWithFilter(StandardPath::Type::PkgData, addonConfigDir,
                                              filter::Suffix(std::string(descriptionSuffix)));
    for (const auto &[fileName, path] : files) {
        const auto name = fileName.substr(0, fileName.size() - descriptionSuffix.size());
        if (name == "core") {
            KEMRO_LOG(Error) << "\"core\" is not a valid addon name.";
            continue;
        }
        if (addons.contains(name)) {
            continue;
        }
        reportHiddenCopies(paths, StandardPath::Type::PkgData,
                           stringutils::joinPath(addonConfigDir, fileName), "addon " + name);
        auto addon = std::make_unique<Addon>(name);
        const auto description = readDescription(path);
        {
            const ConfigFileScope file(path);
            addon->info.load(description);
        }
        if (addon->info.isValid()) {
            reportUnreadVersion(description, addon->info, path);
            addon->info.setOverrideEnabled(overrideFor(name, enabled, disabled));
            addons.emplace(name, std::move(addon));
        } else {
            KEMRO_LOG(Warn) << "Skipped the description " << path << ": "
                            << whyInvalid(description, addon->info) << ".";
        }
    }
}

/// Every record after the ones it depends on, as far as cycles allow, so that one pass loads a
/// whole chain instead of one addon of it. Without recursion: chains may be long.
std::vector<Addon *> AddonManagerPrivate::dependencyOrder() const {
    struct Visit {
        Addon *addon;
        std::size_t nextDependency;
    };
    std::vector<Addon *> order;
    order.reserve(addons.size());
    std::unordered_set<const Addon *> seen;
    std::vector<Visit> path;
    for (const auto &[name, root] : addons) {
        if (seen.insert(root.get()).second) {
            path.push_back({root.get(), 0});
        }
        while (!path.empty()) {
            auto &visit = path.back();
            const auto &required = visit.addon->info.dependencies();
            const auto &optional = visit.addon->info.optionalDependencies();
            if (visit.nextDependency == required.size() + optional.size()) {
                order.push_back(visit.addon);
                path.pop_back();
                continue;
            }
            const auto i = visit.nextDependency++;
            auto *dependency =
                find(i < required.size() ? required[i] : optional[i - required.size()]);
            if (dependency && seen.insert(dependency).second) {
                path.push_back({dependency, 0});
            }
        }
    }
    return order;
}

void AddonManagerPrivate::runLoadLoop() {
    if (instanceExiting()) {
        return;
    }
    if (inLoad) {
        throw std::runtime_error(reentrantLoad);
    }
    const FlagScope loading(inLoad);
    const auto order = dependencyOrder();
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto *addon : order) {
            changed = tryLoad(*addon) || changed;
            // An addon may have asked the instance to exit while it loaded.
            if (instanceExiting()) {
                return;
            }
        }
    }
}

bool AddonManagerPrivate::tryLoad(Addon &addon) {
    const auto &name = addon.info.uniqueName();
    if (unloading || addon.isLoaded() || !addon.isLoadable() ||
        (addon.info.onDemand() && !requested.contains(name))) {
        return false;
    }
    const auto result = checkDependencies(addon);
    KEMRO_LOG(Debug) << "Call loadAddon() with " << name << " checkDependencies() returns "
                     << static_cast<int>(result) << " Dep: " << addon.info.dependenciesWithVersion()
                     << " OptDep: " << addon.info.optionalDependenciesWithVersion();
    switch (result) {
    case DependencyCheck::Pending:
        return false;
    case DependencyCheck::Requested:
        return true;
    case DependencyCheck::Failed:
        // A failure is a change too, so that every dependent of this addon also ends failed,
        // whichever of them the pass visited first.
        addon.failed = true;
        return true;
    case DependencyCheck::Satisfied:
        loadWithLoader(addon);
        if (addon.isLoaded()) {
            ++generation;
            loadOrder.push_back(name);
        }
        return true;
    }
    return false;
}

DependencyCheck AddonManagerPrivate::checkDependencies(const Addon &addon) {
    for (const auto &[name, minimum] : addon.info.dependenciesWithVersion()) {
        if (const auto unmet = whyUnmet(name, minimum)) {
            // Said where the user looks, not only in the Debug line that lists them all.
            KEMRO_LOG(Warn) << "Addon " << addon.info.uniqueName() << " cannot load: it needs "
                            << name << " " << minimum.toString() << " or later, and " << *unmet
                            << ".";
            return DependencyCheck::Failed;
        }
        if (name == "core") {
            continue;
        }
        const auto *dependency = find(name);
        if (!dependency->isLoaded()) {
            if (dependency->info.onDemand() && requested.insert(name).second) {
                return DependencyCheck::Requested;
            }
            return DependencyCheck::Pending;
        }
    }
    for (const auto &name : addon.info.optionalDependencies()) {
        const auto *dependency = find(name);
        if (dependency && dependency->isLoadable() && !dependency->isLoaded() &&
            !dependency->info.onDemand()) {
            return DependencyCheck::Pending;
        }
    }
    return DependencyCheck::Satisfied;
}

std::optional<std::string> AddonManagerPrivate::whyUnmet(const std::string &name,
                                                         const SemanticVersion &minimum) const {
    if (name == "core") {
        if (version.compare(minimum) < 0) {
            return "the framework is " + version.toString();
        }
        return std::nullopt;
    }
    const auto *dependency = find(name);
    if (!dependency) {
        return "there is no addon of that name";
    }
    if (!dependency->info.isEnabled()) {
        return name + " is disabled";
    }
    if (dependency->failed) {
        return name + " failed to load";
    }
    if (dependency->info.version().compare(minimum) < 0) {
        return name + " is " + dependency->info.version().toString();
    }
    return std::nullopt;
}

void AddonManagerPrivate::loadWithLoader(Addon &addon) {
    const auto &type = addon.info.type();
    if (const auto loader = loaders.find(type); loader != loaders.end()) {
        addon.instance.reset(loader->second->load(addon.info, q));
    } else {
        KEMRO_LOG(Error) << "Failed to find addon loader for: " << type;
    }
    if (addon.instance) {
        addon.instance->setAddonInfo(&addon.info);
        KEMRO_LOG(Info) << "Loaded addon " << addon.info.uniqueName();
    } else {
        addon.failed = true;
        KEMRO_LOG(Info) << "Could not load addon " << addon.info.uniqueName();
    }
}

AddonManager::AddonManager() : AddonManager("addon") {}

AddonManager::AddonManager(const std::string &addonConfigDir)
    : d_(std::make_unique<AddonManagerPrivate>(this, addonConfigDir)) {}

AddonManager::~AddonManager() { unload(); }

void AddonManager::registerLoader(std::unique_ptr<AddonLoader> loader) {
    if (loader) {
        auto type = loader->type();
        d_->loaders.try_emplace(std::move(type), std::move(loader));
    }
}

void AddonManager::unregisterLoader(const std::string &type) { d_->loaders.erase(type); }

void AddonManager::registerDefaultLoader(StaticAddonTable *table) {
    registerLoader(std::make_unique<SharedLibraryLoader>());
    if (table) {
        registerLoader(std::make_unique<StaticLibraryLoader>(table));
    }
}

void AddonManager::load(const std::unordered_set<std::string> &enabled,
                        const std::unordered_set<std::string> &disabled) {
    // Reading would add records to the map that the running loop walks.
    if (d_->inLoad) {
        throw std::runtime_error(reentrantLoad);
    }
    d_->readDescriptions(enabled, disabled);
    d_->runLoadLoop();
}

void AddonManager::unload() {
    if (d_->unloading) {
        return;
    }
    const FlagScope unloading(d_->unloading);
    for (auto name = d_->loadOrder.rbegin(); name != d_->loadOrder.rend(); ++name) {
        KEMRO_LOG(Info) << "Unloading addon " << *name;
        // Out of the map before it is destroyed, so that its destructor finds a consistent one.
        auto record = d_->addons.extract(*name);
        ++d_->generation;
    }
    d_->loadOrder.clear();
    d_->requested.clear();
}

void AddonManager::saveAll() {
    if (d_->unloading) {
        return;
    }
    for (auto name = d_->loadOrder.rbegin(); name != d_->loadOrder.rend(); ++name) {
        if (const auto *addon = d_->find(*name); addon && addon->isLoaded()) {
            addon->instance->save();
        }
    }
}

AddonInstance *AddonManager::addon(const std::string &name, bool load) {
    auto *addon = d_->find(name);
    if (!addon) {
        return nullptr;
    }
    if (load && addon->isLoadable() && !addon->isLoaded() && addon->info.onDemand()) {
        d_->requested.insert(name);
        d_->runLoadLoop();
    }
    return addon->instance.get();
}

const AddonInfo *AddonManager::addonInfo(const std::string &name) const {
    const auto *addon = d_->find(name);
    return addon && !addon->failed ? &addon->info : nullptr;
}

AddonInstance *AddonManager::lookupAddon(const std::string &name) const {
    const auto *addon = d_->find(name);
    return addon ? addon->instance.get() : nullptr;
}

const std::vector<std::string> &AddonManager::loadedAddonNames() const { return d_->loadOrder; }

std::uint64_t generationOf(const AddonManager &manager) {
    return AddonManagerPrivate::of(manager).generation;
}

std::unordered_set<std::string> AddonManager::addonNames(AddonCategory category) const {
    std::unordered_set<std::string> names;
    for (const auto &[name, addon] : d_->addons) {
        if (!addon->failed && addon->info.category() == category) {
            names.insert(name);
        }
    }
    return names;
}

void AddonManager::setInstance(Instance *instance) {
    d_->instance = instance;
    if (instance) {
        d_->eventLoop = &instance->eventLoop();
    }
}
Instance *AddonManager::instance() const { return d_->instance; }
void AddonManager::setEventLoop(EventLoop *eventLoop) { d_->eventLoop = eventLoop; }
EventLoop *AddonManager::eventLoop() const { return d_->eventLoop; }
const SemanticVersion &AddonManager::version() const { return d_->version; }

bool AddonManager::checkUpdate() const {
    return StandardPath::global().timestamp(StandardPath::Type::PkgData, d_->addonConfigDir) >
           d_->timestamp;
}

void AddonManager::setAddonOptions(
    std::unordered_map<std::string, std::vector<std::string>> options) {
    d_->addonOptions = std::move(options);
}

std::vector<std::string> AddonManager::addonOptions(const std::string &name) const {
    const auto found = d_->addonOptions.find(name);
    return found == d_->addonOptions.end() ? std::vector<std::string>() : found->second;
}

} // namespace kemro
