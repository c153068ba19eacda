// The loader of addons built as plug-in libraries.

#include "addonloaders.h"
#include "searchorder.h"

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninfo.h>
#include <kemro/utils/library.h>
#include <kemro/utils/log.h>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace kemro {
namespace {

constexpr std::string_view exportPrefix = "export:";
constexpr const char *factorySymbol = "kemro_addon_factory_instance";

} // namespace

/// An opened plug-in and the factory that it handed out, which stays the plug-in's.
class SharedLibraryFactory {
public:
    /// Throws `std::runtime_error` when the plug-in yields no factory.
    explicit SharedLibraryFactory(Library library) : library_(std::move(library)) {
        auto *entry = reinterpret_cast<AddonFactory *(*)()>(library_.resolve(factorySymbol));
        if (!entry) {
            throw std::runtime_error(library_.error());
        }
        factory_ = entry();
        if (!factory_) {
            throw std::runtime_error("Failed to get a factory");
        }
    }

    AddonFactory &factory() const { return *factory_; }

private:
    Library library_;
    AddonFactory *factory_ = nullptr;
};

// Addons are found where the environment says, even when it asks to skip the built-in paths.
SharedLibraryLoader::SharedLibraryLoader() : standardPath_(false, false) {
    KEMRO_LOG(Info) << "Addon directories, in search order: "
                    << searchOrder(standardPath_, StandardPath::Type::Addon);
}

SharedLibraryLoader::~SharedLibraryLoader() = default;

AddonInstance *SharedLibraryLoader::load(const AddonInfo &info, AddonManager *manager) {
    if (!factories_.contains(info.uniqueName())) {
        openLibrary(info);
    }
    const auto found = factories_.find(info.uniqueName());
    if (found == factories_.end()) {
        return nullptr;
    }
    return createAddon(found->second->factory(), info, manager);
}

void SharedLibraryLoader::openLibrary(const AddonInfo &info) {
    std::string_view name = info.library();
    // Every symbol is bound now, so that a plug-in that needs one the process lacks fails here
    // instead of ending the host at its first call.
    Flags<LibraryLoadHint> hints{LibraryLoadHint::PreventUnload,
                                 LibraryLoadHint::ResolveAllSymbols};
    if (name.starts_with(exportPrefix)) {
        name.remove_prefix(exportPrefix.size());
        hints |= LibraryLoadHint::ExportExternalSymbols;
    }
    // Plug-in code comes from the addon directories only.
    if (name.find('/') != std::string_view::npos) {
        KEMRO_LOG(Error) << "Refused library " << info.library() << " for addon "
                         << info.uniqueName()
                         << ": a library is named by its file in the addon directories, without "
                            "\"/\".";
        return;
    }
    const auto fileName = std::string(name) + ".so";
    const auto paths = standardPath_.locateAll(StandardPath::Type::Addon, fileName);
    if (paths.empty()) {
        KEMRO_LOG(Error) << "Could not locate library " << fileName << " for addon "
                         << info.uniqueName() << ".";
        KEMRO_LOG(Error) << "Looked for " << fileName << " in the addon directories: "
                         << searchOrder(standardPath_, StandardPath::Type::Addon) << ".";
    }
    for (const auto &path : paths) {
        Library library(path);
        if (!library.load(hints)) {
            KEMRO_LOG(Error) << "Failed to load library for addon " << info.uniqueName() << " on "
                             << path << ". Error: " << library.error();
            continue;
        }
        try {
            factories_.emplace(info.uniqueName(),
                               std::make_unique<SharedLibraryFactory>(std::move(library)));
        } catch (const std::exception &error) {
            KEMRO_LOG(Error) << "Failed to initialize addon factory for addon " << info.uniqueName()
                             << ". Error: " << error.what();
        } catch (...) {
            KEMRO_LOG(Error) << "Failed to initialize addon factory for addon " << info.uniqueName()
                             << ".";
        }
        // One copy that opens is the addon's library, whatever its factory gave.
        break;
    }
}

} // namespace kemro
