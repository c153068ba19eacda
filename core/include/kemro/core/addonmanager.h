// AddonManager, which finds, loads in dependency order and unloads the addons.
#pragma once

#include <kemro/core/addoninfo.h>
#include <kemro/core/addonloader.h>
#include <kemro/core/export.h>
#include <kemro/utils/semver.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kemro {

class AddonInstance;
class AddonManagerPrivate;
class EventLoop;
class Instance;

/// Knows every addon that has a valid description, loads them in an order that satisfies their
/// dependencies, hands out the live objects by name and unloads them in reverse load order.
/// Everything runs on the event-loop thread.
class KEMRO_EXPORT AddonManager {
public:
    /// Reads descriptions from "addon" in the package data directories.
    AddonManager();
    /// Reads descriptions from `addonConfigDir` instead; an absolute path is the only directory.
    explicit AddonManager(const std::string &addonConfigDir);
    /// Unloads every addon, then destroys the loaders.
    virtual ~AddonManager();

    AddonManager(const AddonManager &) = delete;
    AddonManager &operator=(const AddonManager &) = delete;

    /// Keyed by its type; a second loader of a type is destroyed and changes nothing.
    void registerLoader(std::unique_ptr<AddonLoader> loader);
    void unregisterLoader(const std::string &type);
    /// The shared-library loader, and the static-table loader over `table` unless it is null.
    void registerDefaultLoader(StaticAddonTable *table);

    /// Reads the descriptions not known yet and loads what may be loaded. The enable list wins
    /// over the disable list; "all" in either names every addon. Throws `std::runtime_error`
    /// when called while addons are being loaded, and when a description is there but cannot be
    /// read (`std::system_error` when its directory cannot be listed).
    void load(const std::unordered_set<std::string> &enabled,
              const std::unordered_set<std::string> &disabled);
    /// Destroys the loaded addons, last loaded first, and forgets them.
    void unload();
    /// Saves the loaded addons, last loaded first.
    void saveAll();

    /// The loaded addon, or null. With `load`, an on-demand addon is requested and loaded first;
    /// doing so while addons are being loaded throws `std::runtime_error`.
    AddonInstance *addon(const std::string &name, bool load = false);
    /// The description of a known addon that has not failed; null otherwise.
    const AddonInfo *addonInfo(const std::string &name) const;
    /// The loaded addon, or null; never loads.
    AddonInstance *lookupAddon(const std::string &name) const;
    /// In the order in which they finished loading.
    const std::vector<std::string> &loadedAddonNames() const;
    /// Every known addon of the category that has not failed, loaded or not, enabled or not.
    std::unordered_set<std::string> addonNames(AddonCategory category) const;

    /// Also takes the instance's event loop. While the instance exits, nothing more loads.
    void setInstance(Instance *instance);
    Instance *instance() const;
    /// For use without an instance.
    void setEventLoop(EventLoop *eventLoop);
    EventLoop *eventLoop() const;

    /// The framework version, which a dependency on "core" is compared with.
    const SemanticVersion &version() const;
    /// Whether a description file changed since the last `load`.
    bool checkUpdate() const;

    /// The options of the command line, by addon.
    void setAddonOptions(std::unordered_map<std::string, std::vector<std::string>> options);
    std::vector<std::string> addonOptions(const std::string &name) const;

private:
    friend class AddonManagerPrivate;

    std::unique_ptr<AddonManagerPrivate> d_;
};

} // namespace kemro
