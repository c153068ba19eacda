// Engines: the first step's defaults, later steps found by type, actions and virtual keys.

#include <kemro/core/inputmethodengine.h>

#include <kemro/config/rawconfig.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/testfrontend.h>

#include <gmock/gmock.h>

namespace kemro {
namespace {

using testing::ElementsAre;

/// Notes the calls that it gets; accepts the key "a" alone.
template <typename Base>
class Recording : public Base {
public:
    // Takes the virtual mark from the original key but decides by the symbol of key(). A key other
    // than "a" is noted and otherwise left alone, which lets the tests see what the caller does
    // with a refused key.
    void keyEvent(const InputMethodEntry & /*entry*/, KeyEvent &event) override {
        calls.push_back("key " + event.key().toString() +
                        (event.origKey().isVirtual() ? " virtual" : ""));
        if (event.key().sym() == KemroKey_a) {
            event.filterAndAccept();
        }
    }
    void reset(const InputMethodEntry & /*entry*/, InputContextEvent & /*event*/) override {
        calls.push_back("reset");
    }
    // The text differs from the icons of the later steps, so a result of "override" shows that the
    // first step's fallback was taken.
    std::string overrideIcon(const InputMethodEntry & /*entry*/) override { return "override"; }
    void setConfig(const RawConfig &config) override {
        calls.push_back("config " + config.value());
    }

    std::vector<std::string> calls;
};

// Overrides the Impl hooks, not subModeIcon and subModeLabel themselves; the tests call the public
// methods and so check that these find the hooks of the second step.
class V2 : public Recording<InputMethodEngineV2> {
public:
    std::string subModeIconImpl(const InputMethodEntry &, InputContext &) override {
        return "v2 icon";
    }
    std::string subModeLabelImpl(const InputMethodEntry &, InputContext &) override {
        return "v2 label";
    }
};

// Leaves the event unfiltered, unlike the default handling of actions, which filters and accepts
// it. That difference tells the two apart.
class OwnActions : public Recording<InputMethodEngineV3> {
public:
    void invokeActionImpl(const InputMethodEntry &, InvokeActionEvent &event) override {
        calls.push_back("action " + std::to_string(event.action()));
    }
};

class OwnVirtualKeyboard : public Recording<InputMethodEngineV4> {
public:
    void virtualKeyboardEventImpl(const InputMethodEntry &, VirtualKeyboardEvent &event) override {
        calls.push_back("virtual keyboard " + event.text());
    }
};

// Has the same name as the engine class under test, so the test bodies must write
// kemro::InputMethodEngine to reach that one.
class InputMethodEngine : public testing::Test {
protected:
    InputMethodEngine() {
        context.setCapabilityFlags(CapabilityFlag::Preedit);
        context.focusIn();
    }

    const InputMethodEntry entry{"im", "IM", "", "engine"};
    // Declared before the context, which is built on it and therefore has to be destroyed first.
    InputContextManager manager;
    test::TestFrontend context{manager};
};

TEST_F(InputMethodEngine, TheFirstStepHasDefaultsForAllButKeys) {
    Recording<kemro::InputMethodEngine> engine;
    EXPECT_TRUE(engine.listInputMethods().empty());
    InputContextEvent event(&context, EventType::FocusOut);
    engine.activate(entry, event);
    engine.deactivate(entry, event);
    EXPECT_EQ(engine.subMode(entry, context), "");
    // The first step has no icon hook and falls back to overrideIcon, while its label stays empty.
    EXPECT_EQ(engine.subModeIcon(entry, context), "override");
    EXPECT_EQ(engine.subModeLabel(entry, context), "");
    EXPECT_EQ(engine.getConfigForInputMethod(entry), nullptr);
    RawConfig tree;
    tree.setValue("tree");
    engine.setConfigForInputMethod(entry, tree);
    // Two calls, activate and deactivate, leave a single "reset", so just one of them resets by
    // default. Configuring one input method falls back to setConfig with the same tree.
    EXPECT_THAT(engine.calls, ElementsAre("reset", "config tree"));
}

TEST_F(InputMethodEngine, LaterStepsAreFoundByTheirType) {
    V2 v2;
    EXPECT_EQ(v2.subModeIcon(entry, context), "v2 icon");
    EXPECT_EQ(v2.subModeLabel(entry, context), "v2 label");
    // The defaults of the second step, not the first step's fallback.
    Recording<InputMethodEngineV2> plainV2;
    EXPECT_EQ(plainV2.subModeIcon(entry, context), "");

    OwnActions v3;
    InvokeActionEvent action(7, 0, &context);
    v3.invokeAction(entry, action);
    // Still unfiltered, so the default action handling did not run in addition to the override.
    EXPECT_FALSE(action.filtered());

    OwnVirtualKeyboard v4;
    VirtualKeyboardEvent key(&context, false, 0);
    key.setText("x");
    v4.virtualKeyboardEvent(entry, key);
    EXPECT_THAT(v3.calls, ElementsAre("action 7"));
    EXPECT_THAT(v4.calls, ElementsAre("virtual keyboard x"));
    EXPECT_THAT(context.trace(), ElementsAre());
}

// The fourth step does not inherit the third step's conversion of virtual keyboard input into a
// key. The event carries "a", which the engine would accept, and the empty list of calls shows
// that keyEvent was not tried before the throw.
TEST_F(InputMethodEngine, AFourthStepWithoutItsOwnVirtualKeyboardHandlingThrows) {
    Recording<InputMethodEngineV4> engine;
    VirtualKeyboardEvent event(&context, false, 0);
    event.setKey(Key("a"));
    EXPECT_THAT([&] { engine.virtualKeyboardEvent(entry, event); },
                test::Throws<std::logic_error>("Not implemented virtualKeyboardEventImpl"));
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(InputMethodEngine, ActionsCommitTheClientPreeditAndResetByDefault) {
    Recording<kemro::InputMethodEngine> first;
    Recording<InputMethodEngineV3> third;
    // Goes through base pointers, so both engines are called just as a caller that knows no more
    // than the first step would call them, and both must give the same result.
    for (kemro::InputMethodEngine *engine : {static_cast<kemro::InputMethodEngine *>(&first),
                                             static_cast<kemro::InputMethodEngine *>(&third)}) {
        for (const char *preedit : {"typed", ""}) {
            Text text;
            text.append(preedit);
            // This part must never reach the commit: "typed" with "hidden" commits "typed", and an
            // empty first part commits nothing at all, although the preedit itself is not empty.
            text.append("hidden", TextFormatFlag::NoCommit);
            context.inputPanel().setClientPreedit(text);
            // Drops whatever the setup left in the trace, so that the check below sees the action
            // alone. The cast is needed because trace() gives const access.
            const_cast<test::HookTrace &>(context.trace()).clear();
            InvokeActionEvent event(1, 0, &context);
            engine->invokeAction(entry, event);
            EXPECT_TRUE(event.filtered());
            EXPECT_TRUE(event.isAccepted());
            const auto expected = std::string(preedit).empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{"commit typed"};
            EXPECT_EQ(context.trace(), expected) << preedit;
        }
    }
    // The context's reset reaches engines through the instance, which these tests do not have.
    EXPECT_TRUE(first.calls.empty());
}

TEST_F(InputMethodEngine, VirtualKeyboardInputBecomesAKeyForEarlierSteps) {
    // The key goes to the engine first, and the text is the fallback. For "b" with "text" the
    // engine refuses the key, so the text is committed, yet the event stays unaccepted. Without a
    // key the text is not used either: the engine gets no call and nothing is committed.
    const struct {
        const char *name;
        const char *key;
        const char *text;
        const char *calls;
        bool accepted;
        const char *committed;
    } cases[] = {
        {"accepted key", "a", "text", "key a virtual", true, ""},
        {"refused key with text", "b", "text", "key b virtual", false, "commit text"},
        {"refused key without text", "b", "", "key b virtual", false, ""},
        {"no key", "", "text", "", false, ""},
    };
    for (const auto &[name, key, text, calls, accepted, committed] : cases) {
        // A new engine for each case starts with no calls, but the context is shared by the cases,
        // so its trace has to be cleared by hand.
        Recording<InputMethodEngineV3> engine;
        const_cast<test::HookTrace &>(context.trace()).clear();
        VirtualKeyboardEvent event(&context, false, 0);
        // An empty name means that no key is set on the event at all, which is a different case
        // from setting a key made from an empty string.
        if (*key) {
            event.setKey(Key(key));
        }
        event.setText(text);
        engine.virtualKeyboardEvent(entry, event);
        EXPECT_EQ(testing::PrintToString(engine.calls),
                  testing::PrintToString(*calls ? std::vector<std::string>{calls}
                                                : std::vector<std::string>{}))
            << name;
        EXPECT_EQ(event.isAccepted(), accepted) << name;
        EXPECT_EQ(testing::PrintToString(context.trace()),
                  testing::PrintToString(*committed ? std::vector<std::string>{committed}
                                                    : std::vector<std::string>{}))
            << name;
    }
}

} // namespace
} // namespace kemro
