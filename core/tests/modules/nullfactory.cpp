// A plug-in whose entry point yields no factory.

#include <kemro/core/addonfactory.h>
#include <kemro/core/export.h>

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() { return nullptr; }
