// Makes an addon's object from its factory, for every loader.

#include <kemro/core/addonloader.h>

#include "addonloaders.h"

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninfo.h>
#include <kemro/utils/log.h>

#include <exception>

namespace kemro {

AddonLoader::~AddonLoader() = default;

AddonInstance *createAddon(AddonFactory &factory, const AddonInfo &info, AddonManager *manager) {
    try {
        return factory.create(manager);
    } catch (const std::exception &error) {
        KEMRO_LOG(Error) << "Failed to create addon: " << info.uniqueName() << " " << error.what();
    } catch (...) {
        KEMRO_LOG(Error) << "Failed to create addon: " << info.uniqueName();
    }
    return nullptr;
}

} // namespace kemro
