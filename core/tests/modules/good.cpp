// A well-behaved plug-in. Its exported value is there for plug-ins that need its symbols.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/export.h>

#include <string>

extern "C" KEMRO_EXPORT const int kemroGoodExportedValue = 42;

namespace {

class Good : public kemro::AddonInstance {
public:
    std::string greet(const std::string &whom) { return "Hello, " + whom; }

private:
    kemro::AddonFunctionAdaptor<Good, std::string, const std::string &> greetAdaptor_{
        "Good::greet", this, &Good::greet};
};

class Factory : public kemro::AddonFactory {
public:
    kemro::AddonInstance *create(kemro::AddonManager * /*manager*/) override { return new Good; }
};

} // namespace

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    static Factory factory;
    return &factory;
}
