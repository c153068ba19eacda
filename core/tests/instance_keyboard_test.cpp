// The contexts' own keyboard layouts and Compose through the instance, with the system's keymaps
// and a small Compose table of the test's own.

#include "instance/inputstate.h"
#include "instance/instanceprivate.h"

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/testing/groupprofile.h>
#include <kemro/testing/hostinstance.h>
#include <kemro/testing/keyboardenvironment.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

// Key codes of a PC keyboard in xkb's numbering.
constexpr int keyY = 29;
constexpr int keyCapsLock = 66;
constexpr int keyShiftL = 50;

const std::string layouts =
    test::groupProfile({"A"}, {"keyboard-us", "keyboard-de", "keyboard-zz"});

class InstanceKeyboardTest : public testing::Test, protected test::HostInstance {
protected:
    InstanceKeyboardTest() {
        // Input methods of the test engine that leave every key to the core.
        for (const auto *layout : {"de", "zz"}) {
            data_.write(std::string("inputmethod/keyboard-") + layout + ".conf",
                        "[InputMethod]\nName=Keyboard\nLangCode=*\nAddon=testim\n");
        }
    }

    void start() {
        home_.write("profile", layouts);
        HostInstance::start();
        results_ = instance_->connect<Instance::KeyEventResult>(
            [this](const KeyEvent &event) { rawKeys_.push_back(event.rawKey().toString()); });
    }

    void use(InputContext *ic, const std::string &inputMethod) {
        instance_->setCurrentInputMethod(ic, inputMethod, true);
    }

    /// Presses then releases the key of `code`, which the client's layout calls `sym`; whether
    /// the press was accepted.
    static bool type(InputContext *ic, KeySym sym, int code, KeyStates states = {}) {
        KeyEvent press(ic, Key(sym, states, code));
        const bool accepted = ic->keyEvent(press);
        KeyEvent release(ic, Key(sym, states, code), true);
        ic->keyEvent(release);
        return accepted;
    }

    InputState &state(InputContext *ic) { return *instance_->privateData()->inputState(ic); }
    XkbKeyboard &keyboard() { return instance_->privateData()->keyboard; }

    test::TempDir files_;
    test::ScopedEnvironment keyboard_ = test::isolateKeyboard(
        "C", files_.write("Compose", "<dead_acute> <a> : \"á\"\n<dead_acute> <e> : \"é\"\n"));
    ScopedConnection results_;
    std::vector<std::string> rawKeys_;
};

TEST_F(InstanceKeyboardTest, EachContextTypesInTheLayoutOfItsInputMethod) {
    start();
    auto *other = newContext("terminal");
    use(ic_, "keyboard-de");
    use(other, "keyboard-us");

    // The client's y is the German z, which the core types; the release stays with the core.
    EXPECT_TRUE(type(ic_, KemroKey_y, keyY));
    EXPECT_THAT(*trace_, ElementsAre("commit z"));
    EXPECT_THAT(rawKeys_, ElementsAre("z", "z"));

    // Shift reaches the context's own state after its press was dispatched.
    KeyEvent shift(ic_, Key(KemroKey_Shift_L, {}, keyShiftL));
    ic_->keyEvent(shift);
    EXPECT_TRUE(type(ic_, KemroKey_Y, keyY, KeyState::Shift));
    EXPECT_EQ(trace_->back(), "commit Z");

    // The other context types with the display's layout: the key goes to the client.
    ic_->focusOut();
    other->focusIn();
    trace_->clear();
    rawKeys_.clear();
    EXPECT_FALSE(type(other, KemroKey_y, keyY));
    EXPECT_THAT(*trace_, IsEmpty());
    EXPECT_THAT(rawKeys_, ElementsAre("y", "y"));

    // Switching back to the display's layout drops the state.
    other->focusOut();
    ic_->focusIn();
    use(ic_, "keyboard-us");
    EXPECT_EQ(state(ic_).xkb().customState(), nullptr);
    EXPECT_FALSE(type(ic_, KemroKey_y, keyY));
    EXPECT_THAT(*trace_, IsEmpty());
}

TEST_F(InstanceKeyboardTest, OnlyKeysWithACodeAreTranslatedThroughTheLayout) {
    struct Case {
        int code;
        bool accepted;
        std::vector<std::string> trace;
        std::vector<std::string> rawKeys;
    };
    // A key of a virtual keyboard carries its symbol alone: it goes on as it came.
    const Case cases[] = {{keyY, true, {"commit z"}, {"z", "z"}}, {0, false, {}, {"y", "y"}}};
    start();
    use(ic_, "keyboard-de");
    for (const auto &[code, accepted, trace, rawKeys] : cases) {
        SCOPED_TRACE(code);
        trace_->clear();
        rawKeys_.clear();
        EXPECT_EQ(type(ic_, KemroKey_y, code), accepted);
        EXPECT_EQ(*trace_, trace);
        EXPECT_EQ(rawKeys_, rawKeys);
    }
}

TEST_F(InstanceKeyboardTest, AnEngineWithALayoutGetsKeysWithoutACodeAsTheyCame) {
    home_.write("profile", "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\n"
                           "Name=keyboard-us\n[Groups/0/Items/1]\nName=test-im\nLayout=de\n");
    HostInstance::start();
    use(ic_, "test-im");
    // The client's y is the German z; a virtual keyboard's y stays a y.
    EXPECT_TRUE(type(ic_, KemroKey_y, keyY));
    EXPECT_TRUE(type(ic_, KemroKey_y, 0));
    EXPECT_EQ(ic_->inputPanel().clientPreedit().toString(), "zy");
}

TEST_F(InstanceKeyboardTest, TheDisplaysModifiersApplyUntilItReportsNoneHeld) {
    start();
    instance_->updateXkbStateMask("test:", 0x1, 0, 0);
    use(ic_, "keyboard-de");
    EXPECT_TRUE(type(ic_, KemroKey_Y, keyY, KeyState::Shift));
    instance_->clearXkbStateMask("test:");
    EXPECT_THAT(*trace_, ElementsAre("commit Z"));
}

TEST_F(InstanceKeyboardTest, ALayoutThatDoesNotCompileLeavesTheKeysUntranslated) {
    start();
    use(ic_, "keyboard-zz");
    EXPECT_EQ(keyboard().keymap("test:", "zz", ""), nullptr);
    EXPECT_FALSE(type(ic_, KemroKey_y, keyY));
    EXPECT_FALSE(type(ic_, KemroKey_y, keyY));
    EXPECT_THAT(*trace_, IsEmpty());
    EXPECT_THAT(rawKeys_, ElementsAre("y", "y", "y", "y"));
    EXPECT_EQ(state(ic_).xkb().customState(), nullptr);
    EXPECT_EQ(state(ic_).xkb().customLayout(), "zz");
}

TEST_F(InstanceKeyboardTest, ChangedParametersRebuildTheLayoutsMadeWithThem) {
    start();
    // "elsewhere:" has no parameters of its own and borrows those of "test:".
    FocusGroup elsewhere("elsewhere:", instance_->inputContextManager());
    auto *other = newContext("terminal");
    other->setFocusGroup(&elsewhere);
    other->focusIn();
    use(ic_, "keyboard-de");
    use(other, "keyboard-de");
    instance_->setXkbParameters("test:", "evdev", "pc105", "");
    type(ic_, KemroKey_Caps_Lock, keyCapsLock);
    type(other, KemroKey_Caps_Lock, keyCapsLock);
    EXPECT_THAT(rawKeys_, ElementsAre("Caps_Lock", "Caps_Lock", "Caps_Lock", "Caps_Lock"));

    instance_->setXkbParameters("test:", "evdev", "pc105", "caps:escape");
    rawKeys_.clear();
    type(ic_, KemroKey_Caps_Lock, keyCapsLock);
    type(other, KemroKey_Caps_Lock, keyCapsLock);
    EXPECT_THAT(rawKeys_, ElementsAre("Escape", "Escape", "Escape", "Escape"));
    // Escape stays a key for the client.
    EXPECT_THAT(*trace_, IsEmpty());
    delete other;
}

TEST_F(InstanceKeyboardTest, AReloadTakesTheConfiguredOptions) {
    start();
    use(ic_, "keyboard-de");
    type(ic_, KemroKey_Caps_Lock, keyCapsLock);
    home_.write("config", "[Behavior]\nOverrideXkbOption=True\nCustomXkbOption=caps:escape\n");
    instance_->reloadConfig();
    type(ic_, KemroKey_Caps_Lock, keyCapsLock);
    EXPECT_THAT(rawKeys_, ElementsAre("Caps_Lock", "Caps_Lock", "Escape", "Escape"));
}

TEST_F(InstanceKeyboardTest, AnEngineComposesThroughTheInstance) {
    start();
    // Composes what it can and commits it, as an engine would.
    auto composer = instance_->watchEvent(
        EventType::Key, EventWatcherPhase::PreInputMethod, [this](Event &event) {
            auto &key = static_cast<KeyEvent &>(event);
            if (key.isRelease()) {
                return;
            }
            const auto text = instance_->processComposeString(key.inputContext(), key.key().sym());
            if (!text) {
                key.filterAndAccept();
            } else if (!text->empty()) {
                key.inputContext()->commitString(*text);
                key.filterAndAccept();
            }
        });
    EXPECT_TRUE(type(ic_, KemroKey_dead_acute, 0));
    EXPECT_TRUE(instance_->isComposing(ic_));
    EXPECT_TRUE(type(ic_, KemroKey_a, 0));
    EXPECT_FALSE(type(ic_, KemroKey_F1, 0));
    EXPECT_THAT(*trace_, ElementsAre("commit á"));
    composer.reset();

    EXPECT_EQ(instance_->processCompose(ic_, KemroKey_dead_acute), XkbContextState::consumed);
    EXPECT_EQ(instance_->processCompose(ic_, KemroKey_e), 0xE9U);
    EXPECT_EQ(instance_->processCompose(ic_, KemroKey_b), 0U);
    EXPECT_THAT(instance_->processComposeString(ic_, KemroKey_b), Optional(std::string()));
}

TEST_F(InstanceKeyboardTest, FocusOutAndResetForgetTheSequence) {
    start();
    instance_->processCompose(ic_, KemroKey_dead_acute);
    ic_->focusOut();
    EXPECT_FALSE(instance_->isComposing(ic_));
    ic_->focusIn();

    instance_->processCompose(ic_, KemroKey_dead_acute);
    ic_->reset();
    EXPECT_FALSE(instance_->isComposing(ic_));

    instance_->processCompose(ic_, KemroKey_dead_acute);
    instance_->resetCompose(ic_);
    EXPECT_FALSE(instance_->isComposing(ic_));
    EXPECT_EQ(instance_->processCompose(ic_, KemroKey_a), 0U);
}

} // namespace
} // namespace kemro
