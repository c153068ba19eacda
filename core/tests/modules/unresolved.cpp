// Calls a function that no library defines, as a plug-in built against a newer core does. Bound
// on first use, it would load and then end the process at that call.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/export.h>

extern "C" int kemroFunctionOfANewerCore();

namespace {

class Unresolved : public kemro::AddonInstance {
public:
    int value() { return kemroFunctionOfANewerCore(); }

private:
    kemro::AddonFunctionAdaptor<Unresolved, int> valueAdaptor_{"Unresolved::value", this,
                                                               &Unresolved::value};
};

class Factory : public kemro::AddonFactory {
public:
    kemro::AddonInstance *create(kemro::AddonManager * /*manager*/) override {
        return new Unresolved;
    }
};

} // namespace

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    static Factory factory;
    return &factory;
}
