// An addon's defaults and the member functions that it exports by name and signature.

#include <kemro/core/addoninstance.h>

#include <kemro/config/rawconfig.h>
#include <kemro/testing/matchers.h>

#include <gmock/gmock.h>

#include <string>

namespace kemro {
namespace {

using test::Throws;

class Calculator : public AddonInstance {
public:
    int add(int a, int b) { return a + b; }
    std::string describe(const std::string &what, int count) {
        return what + "x" + std::to_string(count);
    }
    void note(const std::string &text) { notes += text; }

    std::string notes;

private:
    AddonFunctionAdaptor<Calculator, int, int, int> addAdaptor_{"Calculator::add", this,
                                                                &Calculator::add};
    AddonFunctionAdaptor<Calculator, std::string, const std::string &, int> describeAdaptor_{
        "Calculator::describe", this, &Calculator::describe};
    AddonFunctionAdaptor<Calculator, void, const std::string &> noteAdaptor_{
        "Calculator::note", this, &Calculator::note};
};

TEST(AddonInstance, APlainAddonHasNoConfigurationAndMayRestart) {
    AddonInstance addon;
    EXPECT_EQ(addon.addonInfo(), nullptr);
    EXPECT_TRUE(addon.canRestart());
    EXPECT_EQ(addon.getConfig(), nullptr);
    EXPECT_EQ(addon.getSubConfig("any"), nullptr);
    const RawConfig config;
    addon.setConfig(config);
    addon.setSubConfig("any", config);
    addon.reloadConfig();
    addon.save();
    addon.setCanRestart(false);
    EXPECT_FALSE(addon.canRestart());
}

TEST(AddonInstance, CallsNamedMemberFunctionsWithTheirSignature) {
    Calculator calculator;
    EXPECT_EQ(calculator.callWithSignature<int(int, int)>("Calculator::add", 2, 3), 5);
    // A string literal becomes the string parameter.
    EXPECT_EQ((calculator.callWithSignature<std::string(const std::string &, int)>(
                  "Calculator::describe", "ab", 3)),
              "abx3");
    calculator.callWithSignature<void(const std::string &)>("Calculator::note", "once");
    EXPECT_EQ(calculator.notes, "once");
}

TEST(AddonInstance, RefusesUnknownNamesAndOtherSignatures) {
    Calculator calculator;
    EXPECT_THAT([&] { calculator.findCall("Calculator::missing"); },
                Throws<std::runtime_error>("Calculator::missing"));
    EXPECT_THAT([&] { calculator.callWithSignature<int(int, int)>("Calculator::missing", 1, 2); },
                Throws<std::runtime_error>("Calculator::missing"));
    // Close but not the same: each would read its arguments wrongly.
    EXPECT_THAT([&] { calculator.callWithSignature<int(int)>("Calculator::add", 1); },
                Throws<std::runtime_error>("Calculator::add signature mismatch"));
    EXPECT_THAT([&] { calculator.callWithSignature<long(int, int)>("Calculator::add", 1, 2); },
                Throws<std::runtime_error>("Calculator::add signature mismatch"));
    EXPECT_THAT(
        [&] {
            calculator.callWithSignature<std::string(std::string, int)>("Calculator::describe", "a",
                                                                        1);
        },
        Throws<std::runtime_error>("Calculator::describe signature mismatch"));
    EXPECT_THAT([&] { calculator.callWithSignature<void(std::string)>("Calculator::note", "x"); },
                Throws<std::runtime_error>("Calculator::note signature mismatch"));
    EXPECT_EQ(calculator.notes, "");
}

TEST(AddonInstance, ALaterRegistrationReplacesAnEarlierOne) {
    Calculator calculator;
    Calculator other;
    auto *first = calculator.findCall("Calculator::add");
    auto *second = other.findCall("Calculator::add");
    calculator.registerCallback("Calculator::add", second);
    EXPECT_EQ(calculator.findCall("Calculator::add"), second);
    EXPECT_NE(first, second);
}

} // namespace
} // namespace kemro
