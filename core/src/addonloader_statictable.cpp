// The loader of addons that the host links in and lists in its table.

#include "addonloaders.h"

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninfo.h>

namespace kemro {

AddonInstance *StaticLibraryLoader::load(const AddonInfo &info, AddonManager *manager) {
    // By unique name: the Library key of a statically linked addon means nothing.
    const auto found = table_->find(info.uniqueName());
    if (found == table_->end() || !found->second) {
        return nullptr;
    }
    return createAddon(*found->second, info, manager);
}

} // namespace kemro
