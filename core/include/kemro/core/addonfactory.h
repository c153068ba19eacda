// AddonFactory, which makes an addon's object, and the entry point that a plug-in exports.
#pragma once

#include <kemro/core/export.h>

namespace kemro {

class AddonInstance;
class AddonManager;

/// Makes the object of one addon. It belongs to whoever provides it (a plug-in library or the
/// host's table); the framework never deletes it. How a plug-in is built, described and
/// installed: docs/addons.md, installed as share/doc/Kemro5/addons.md.
class KEMRO_EXPORT AddonFactory {
public:
    virtual ~AddonFactory();

    /// A new addon object, which the addon manager then owns.
    virtual AddonInstance *create(AddonManager *manager) = 0;
};

} // namespace kemro

/// The entry point that a plug-in library exports, naming its factory:
///
///     extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
///         static MyFactory factory;
///         return &factory;
///     }
