// A plug-in whose factory refuses to make the addon.

#include <kemro/core/addonfactory.h>
#include <kemro/core/export.h>

#include <stdexcept>

namespace {

class Factory : public kemro::AddonFactory {
public:
    kemro::AddonInstance *create(kemro::AddonManager * /*manager*/) override {
        throw std::runtime_error("refused");
    }
};

} // namespace

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    static Factory factory;
    return &factory;
}
