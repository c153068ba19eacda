// The two loaders that the host registers through `AddonManager::registerDefaultLoader`.
#pragma once

#include <kemro/core/addonloader.h>
#include <kemro/utils/standardpath.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace kemro {

class SharedLibraryFactory;

/// Makes an addon with the factory of a plug-in library, found by the Library key in the addon
/// directories. Plug-ins stay mapped for the rest of the process.
class SharedLibraryLoader : public AddonLoader {
public:
    SharedLibraryLoader();
    ~SharedLibraryLoader() override;

    std::string type() const override { return "SharedLibrary"; }
    AddonInstance *load(const AddonInfo &info, AddonManager *manager) override;

private:
    /// Caches the factory of the first copy of the library that opens.
    void openLibrary(const AddonInfo &info);

    StandardPath standardPath_;
    std::unordered_map<std::string, std::unique_ptr<SharedLibraryFactory>> factories_;
};

/// Makes an addon with the factory that the host's table has under its unique name.
class StaticLibraryLoader : public AddonLoader {
public:
    explicit StaticLibraryLoader(const StaticAddonTable *table) : table_(table) {}

    std::string type() const override { return "StaticLibrary"; }
    AddonInstance *load(const AddonInfo &info, AddonManager *manager) override;

private:
    const StaticAddonTable *table_;
};

/// Calls the factory; what it throws is logged, and gives null.
AddonInstance *createAddon(AddonFactory &factory, const AddonInfo &info, AddonManager *manager);

} // namespace kemro
