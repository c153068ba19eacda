// Uses a value of the good plug-in, so it loads only after that one was loaded with its symbols
// made global.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/export.h>

extern "C" const int kemroGoodExportedValue;

namespace {

class Consumer : public kemro::AddonInstance {
public:
    int value() { return kemroGoodExportedValue; }

private:
    kemro::AddonFunctionAdaptor<Consumer, int> valueAdaptor_{"Consumer::value", this,
                                                             &Consumer::value};
};

class Factory : public kemro::AddonFactory {
public:
    kemro::AddonInstance *create(kemro::AddonManager * /*manager*/) override {
        return new Consumer;
    }
};

} // namespace

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    static Factory factory;
    return &factory;
}
