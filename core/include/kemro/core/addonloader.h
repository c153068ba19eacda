// AddonLoader, which turns a description into a live addon, and the host's table of static addons.
#pragma once

#include <kemro/core/export.h>

#include <string>
#include <unordered_map>

namespace kemro {

class AddonFactory;
class AddonInfo;
class AddonInstance;
class AddonManager;

/// The host's factories of statically linked addons, by unique name. The table and its factories
/// must outlive the addon manager. The host's part: docs/addons.md, installed as
/// share/doc/Kemro5/addons.md, section 6.
using StaticAddonTable = std::unordered_map<std::string, AddonFactory *>;

/// Turns a description into a live addon object. The addon manager keeps one loader per type.
class KEMRO_EXPORT AddonLoader {
public:
    virtual ~AddonLoader();

    /// What the Type key of a description names to choose this loader.
    virtual std::string type() const = 0;
    /// A new addon object, or null after logging why there is none. Never throws.
    virtual AddonInstance *load(const AddonInfo &info, AddonManager *manager) = 0;
};

} // namespace kemro
