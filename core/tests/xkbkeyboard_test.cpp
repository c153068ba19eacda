// Compose sequences, the Compose table of the locale, and keymaps per display and layout.

#include "instance/xkbkeyboard.h"

#include <kemro/core/globalconfig.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/keyboardenvironment.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kemro {
namespace {

using testing::IsEmpty;
using testing::Optional;

// Key codes of a PC keyboard in xkb's numbering.
constexpr int keyA = 38;
constexpr int keyY = 29;
constexpr int keyCapsLock = 66;
constexpr int keyShiftL = 50;
// Shift and Lock are the first two of X's real modifiers, bits 0 and 1. The tests put these bits
// into masks for the keyboard and also compare them, through KeyStates, with the states of a
// translated key.
constexpr std::uint32_t shiftMask = 0x1;
constexpr std::uint32_t lockMask = 0x2;
constexpr auto repeatState = KeyStates(std::uint32_t{1} << 31);

// The entries differ in what they yield: one character, two characters, no text at all, and a
// sequence of three keys that is still open after the first <a>.
constexpr auto composeFixture = "<dead_acute> <a> : \"á\"\n"
                                "<dead_grave> <a> : \"àé\"\n"
                                "<dead_tilde> <a> : \"\"\n"
                                "<Multi_key> <a> <a> : \"å\"\n";

/// No user file, no default from the environment, and the locale of `locale` (unset for none).
class Environment {
public:
    explicit Environment(std::optional<std::string> locale = std::nullopt,
                         std::optional<std::string> composeFile = std::nullopt,
                         std::optional<std::string> localeDir = std::nullopt)
        : paths_(test::isolatePaths(home_.path(), home_.path())),
          keyboard_(test::isolateKeyboard(std::move(locale), std::move(composeFile),
                                          std::move(localeDir))) {}

    const test::TempDir &home() const { return home_; }

private:
    // Members are built in this order, so the directory exists before its path goes to
    // isolatePaths. They are destroyed in reverse, so both environment overrides end before the
    // directory does.
    test::TempDir home_;
    test::ScopedEnvironment paths_;
    test::ScopedEnvironment keyboard_;
};

/// Compose through the small fixture table alone.
class ComposeTest : public testing::Test {
protected:
    // The order matters: the Compose file is written first, then the environment points to it, and
    // only then is the keyboard built, because the table is looked up during its construction. The
    // state comes last as it needs the keyboard.
    test::TempDir files;
    Environment environment{"en_US.UTF-8", files.write("Compose", composeFixture)};
    GlobalConfig config;
    XkbKeyboard keyboard{config};
    XkbContextState state{keyboard};
};

TEST_F(ComposeTest, ATwoKeySequenceComposesItsCharacter) {
    EXPECT_EQ(state.processCompose(KemroKey_dead_acute), XkbContextState::consumed);
    EXPECT_TRUE(state.isComposing());
    // 0xE1 is the code point of á. The finishing key returns the character itself and closes the
    // sequence, so the string form below can start the same one again without a reset.
    EXPECT_EQ(state.processCompose(KemroKey_a), 0xE1u);
    EXPECT_FALSE(state.isComposing());

    // A swallowed key is nullopt in the string form, where the code point form returns consumed.
    EXPECT_EQ(state.processComposeString(KemroKey_dead_acute), std::nullopt);
    EXPECT_THAT(state.processComposeString(KemroKey_a), Optional(std::string("á")));
}

TEST_F(ComposeTest, KeysThatBeginNoSequenceAreLeftAlone) {
    // Zero here and an empty string below both mean that Compose has no interest in the key and
    // the caller should handle it as usual. They must stay distinct from consumed and nullopt,
    // which swallow the key.
    EXPECT_EQ(state.processCompose(KemroKey_b), 0u);
    EXPECT_EQ(state.processCompose(KemroKey_Shift_L), 0u);
    EXPECT_THAT(state.processComposeString(KemroKey_b), Optional(IsEmpty()));
    EXPECT_THAT(state.processComposeString(KemroKey_Shift_L), Optional(IsEmpty()));
    EXPECT_FALSE(state.isComposing());
}

TEST_F(ComposeTest, ACancelledSequenceIsConsumedAndTheNextOneStartsAfresh) {
    state.processCompose(KemroKey_dead_acute);
    // The b that breaks the sequence is swallowed along with the dead key. Only the next b, with
    // no sequence open, is left alone.
    EXPECT_EQ(state.processCompose(KemroKey_b), XkbContextState::consumed);
    EXPECT_FALSE(state.isComposing());
    EXPECT_EQ(state.processCompose(KemroKey_b), 0u);

    // A cancel through the string form must leave the code point form ready for a new sequence as
    // well.
    state.processComposeString(KemroKey_dead_acute);
    EXPECT_EQ(state.processComposeString(KemroKey_b), std::nullopt);
    EXPECT_EQ(state.processCompose(KemroKey_dead_acute), XkbContextState::consumed);
    EXPECT_EQ(state.processCompose(KemroKey_a), 0xE1u);
}

TEST_F(ComposeTest, ResetForgetsTheSequenceInProgress) {
    // Multi_key and the first a leave the fixture's three-key sequence one key short. Without the
    // reset the last a would complete it and give å instead of 0.
    state.processCompose(KemroKey_Multi_key);
    state.processCompose(KemroKey_a);
    state.resetCompose();
    EXPECT_FALSE(state.isComposing());
    EXPECT_EQ(state.processCompose(KemroKey_a), 0u);
}

TEST_F(ComposeTest, LongerAndEmptyTexts) {
    // The code point form gives the first character, the string form the whole text.
    state.processCompose(KemroKey_dead_grave);
    // 0xE0 is à, so the é of the entry's text is dropped in this form.
    EXPECT_EQ(state.processCompose(KemroKey_a), 0xE0u);
    state.processComposeString(KemroKey_dead_grave);
    EXPECT_THAT(state.processComposeString(KemroKey_a), Optional(std::string("àé")));

    // This sequence completes, but its text is empty. The a must still count as consumed: a result
    // of 0 would let it through as a plain letter.
    state.processCompose(KemroKey_dead_tilde);
    EXPECT_EQ(state.processCompose(KemroKey_a), XkbContextState::consumed);
    state.processComposeString(KemroKey_dead_tilde);
    EXPECT_EQ(state.processComposeString(KemroKey_a), std::nullopt);
}

TEST_F(ComposeTest, EachContextComposesOnItsOwn) {
    // Both contexts use the table of one keyboard, yet each keeps its own place in a sequence. The
    // a sent to the second one neither composes there nor disturbs the dead key waiting in the
    // first.
    XkbContextState other{keyboard};
    state.processCompose(KemroKey_dead_acute);
    EXPECT_FALSE(other.isComposing());
    EXPECT_EQ(other.processCompose(KemroKey_a), 0u);
    EXPECT_EQ(state.processCompose(KemroKey_a), 0xE1u);
}

TEST(ComposeTable, TheSystemTableOfAUtf8LocaleComposes) {
    Environment environment{"de_DE.UTF-8"};
    // The capture has to start before the keyboard is built, since the table is loaded then. An
    // empty log shows that the locale's own table was found without the fallback.
    test::LogCapture log;
    GlobalConfig config;
    XkbKeyboard keyboard{config};
    XkbContextState state{keyboard};
    EXPECT_EQ(log.messages(), "");
    EXPECT_EQ(state.processCompose(KemroKey_dead_acute), XkbContextState::consumed);
    EXPECT_EQ(state.processCompose(KemroKey_a), 0xE1u);
}

TEST(ComposeTable, ALocaleWithoutATableFallsBackToEnglish) {
    // Besides an empty and an unknown locale, the values include a path that climbs out of the
    // directory, a name with two @ parts, bytes that are not UTF-8 and a colon-separated list.
    // Each one must end at the English table.
    for (const auto *locale : {"", "xx_YY", "../../../../etc/passwd", "de_DE.UTF-8@euro@x",
                               "\xff\xfe", "en_US.UTF-8:fr_FR"}) {
        // PrintToString escapes unprintable bytes such as \xff\xfe, which keeps the failure
        // message readable.
        SCOPED_TRACE(testing::PrintToString(locale));
        Environment environment{locale};
        test::LogCapture log;
        GlobalConfig config;
        XkbKeyboard keyboard{config};
        // The whole log is compared, so this also proves that the second message, about no table
        // being loaded, did not follow.
        EXPECT_EQ(log.messages(), "Trying to fallback to compose table for en_US.UTF-8");
        XkbContextState state{keyboard};
        state.processCompose(KemroKey_dead_acute);
        EXPECT_EQ(state.processCompose(KemroKey_a), 0xE1u);
    }
}

TEST(ComposeTable, WithoutAnyTableComposeHandlesNoKey) {
    test::TempDir empty;
    // The locale directory is empty, so both the lookup for xx_YY and the fallback to en_US.UTF-8
    // fail. That is why two messages are expected, in this order.
    Environment environment{"xx_YY", std::nullopt, empty.path()};
    test::LogCapture log;
    GlobalConfig config;
    XkbKeyboard keyboard{config};
    EXPECT_EQ(log.messages(), "Trying to fallback to compose table for en_US.UTF-8\n"
                              "No compose table is loaded, you may want to check your locale "
                              "settings.");
    EXPECT_EQ(keyboard.composeTable(), nullptr);

    // A context can be made on a keyboard whose table is null. It then treats each key as one that
    // begins no sequence, and the final reset only has to return without a crash.
    XkbContextState state{keyboard};
    EXPECT_EQ(state.processCompose(KemroKey_dead_acute), 0u);
    EXPECT_THAT(state.processComposeString(KemroKey_dead_acute), Optional(IsEmpty()));
    EXPECT_FALSE(state.isComposing());
    state.resetCompose();
}

TEST(ComposeTable, TheLocaleComesFromTheFirstVariableSetEvenWhenEmpty) {
    struct Case {
        const char *name;
        std::optional<std::string> all, ctype, lang;
        std::string locale;
    };
    // An unset variable (nullopt) is skipped, but an empty one is not. In the fourth row LC_ALL is
    // "" and hides fr_FR.UTF-8, so the result is "". With all three unset it is "C".
    const std::vector<Case> cases{
        {"all wins", "de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {"then ctype", std::nullopt, "fr_FR.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"},
        {"then lang", std::nullopt, std::nullopt, "en_US.UTF-8", "en_US.UTF-8"},
        {"empty counts", "", "fr_FR.UTF-8", "en_US.UTF-8", ""},
        {"none", std::nullopt, std::nullopt, std::nullopt, "C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedEnvironment environment{
            {"LC_ALL", c.all}, {"LC_CTYPE", c.ctype}, {"LANG", c.lang}};
        EXPECT_EQ(composeLocale(), c.locale);
    }
}

/// The keymaps of Debian's xkb-data.
class KeymapTest : public testing::Test {
protected:
    /// The symbol of `code` in a fresh state of `keymap`.
    static KeySym symOf(xkb_keymap *keymap, int code) {
        // The state is new on each call, with no modifier held or locked, so the result is the
        // key's unshifted symbol.
        xkb::Ptr<xkb_state> state(xkb_state_new(keymap));
        return static_cast<KeySym>(xkb_state_key_get_one_sym(state.get(), code));
    }

    /// Keeps the keymap alive, so that a new one never takes its address.
    static xkb::Ptr<xkb_keymap> held(xkb_keymap *keymap) {
        // The added reference belongs to the returned pointer, so the one held by the keyboard is
        // untouched and the keymap outlives its removal from the cache.
        return xkb::Ptr<xkb_keymap>(xkb_keymap_ref(keymap));
    }

    Environment environment;
    GlobalConfig config;
    XkbKeyboard keyboard{config};
};

TEST_F(KeymapTest, LayoutsAndOptionsChangeWhatKeysGive) {
    EXPECT_EQ(symOf(keyboard.keymap("x11:0", "us", ""), keyY), KemroKey_y);
    // The same physical key gives z because the German layout swaps Y and Z. The neo variant below
    // likewise puts u where A was.
    EXPECT_EQ(symOf(keyboard.keymap("x11:0", "de", ""), keyY), KemroKey_z);
    EXPECT_EQ(symOf(keyboard.keymap("x11:0", "de", ""), keyA), KemroKey_a);
    EXPECT_EQ(symOf(keyboard.keymap("x11:0", "de", "neo"), keyA), KemroKey_u);
    EXPECT_EQ(symOf(keyboard.keymap("x11:0", "us", ""), keyCapsLock), KemroKey_Caps_Lock);

    // Options arrive with the parameters of a display and not with the layout: plain "us" on x11:1
    // turns Caps Lock into Escape.
    keyboard.setParameters("x11:1", {"evdev", "pc105", "caps:escape"});
    EXPECT_EQ(symOf(keyboard.keymap("x11:1", "us", ""), keyCapsLock), KemroKey_Escape);
}

TEST(Keymap, TheConfigurationCanOverrideTheDisplaysOptions) {
    Environment environment;
    GlobalConfig config;
    // No parameters are set for x11:0 in this test, so Escape can only come from the configured
    // option.
    config.load(test::fromIni("[Behavior]\nOverrideXkbOption=True\nCustomXkbOption=caps:escape\n"));
    XkbKeyboard keyboard{config};
    xkb::Ptr<xkb_state> state(xkb_state_new(keyboard.keymap("x11:0", "us", "")));
    EXPECT_EQ(xkb_state_key_get_one_sym(state.get(), keyCapsLock), xkb_keysym_t{KemroKey_Escape});
}

TEST_F(KeymapTest, KeymapsAreCachedPerDisplayAndLayout) {
    auto *de = keyboard.keymap("x11:0", "de", "");
    ASSERT_NE(de, nullptr);
    // Comparing pointers shows whether the keymap was built again. Display, layout and variant all
    // take part in the lookup, so changing the variant or the display alone gives another keymap.
    EXPECT_EQ(keyboard.keymap("x11:0", "de", ""), de);
    EXPECT_NE(keyboard.keymap("x11:0", "de", "neo"), de);
    EXPECT_NE(keyboard.keymap("wayland:0", "de", ""), de);

    const auto kept = held(de);
    keyboard.clearKeymaps();
    EXPECT_NE(keyboard.keymap("x11:0", "de", ""), de);
}

TEST_F(KeymapTest, WhatDoesNotCompileIsAbsent) {
    EXPECT_EQ(keyboard.keymap("x11:0", "zz", ""), nullptr);
    // The repeated call checks that a failure is reported the same way the second time. The last
    // line checks that earlier failures do not spoil a layout that does compile.
    EXPECT_EQ(keyboard.keymap("x11:0", "zz", ""), nullptr);
    EXPECT_EQ(keyboard.keymap("x11:0", "us", "nosuchvariant"), nullptr);
    EXPECT_NE(keyboard.keymap("x11:0", "us", ""), nullptr);
}

TEST_F(KeymapTest, ChangedParametersDropTheKeymapsMadeWithThem) {
    // x11:0 and x11:1 have parameters; wayland:0 borrows those of the first.
    auto *before = keyboard.keymap("x11:0", "de", "");
    // These parameters leave the existing keymap valid, so the result is false and the next line
    // still gets the same pointer.
    EXPECT_FALSE(keyboard.setParameters("x11:0", {"evdev", "pc105", ""}));
    EXPECT_EQ(keyboard.keymap("x11:0", "de", ""), before);
    EXPECT_FALSE(keyboard.setParameters("x11:0", {"evdev", "pc105", ""}));
    EXPECT_FALSE(keyboard.setParameters("x11:1", {"evdev", "pc105", ""}));
    const auto own = held(keyboard.keymap("x11:0", "de", ""));
    const auto other = held(keyboard.keymap("x11:1", "de", ""));
    const auto borrowed = held(keyboard.keymap("wayland:0", "de", ""));

    // Changing the model from pc105 to pc104 returns true and drops the keymaps of x11:0. Those of
    // wayland:0 go too, as they were made with borrowed parameters, while x11:1 keeps its own.
    EXPECT_TRUE(keyboard.setParameters("x11:0", {"evdev", "pc104", ""}));
    EXPECT_NE(keyboard.keymap("x11:0", "de", ""), own.get());
    EXPECT_NE(keyboard.keymap("wayland:0", "de", ""), borrowed.get());
    EXPECT_EQ(keyboard.keymap("x11:1", "de", ""), other.get());

    // reachedBy answers whether a change on the second display affects the first one, and must
    // agree with the three keymap checks above.
    EXPECT_TRUE(keyboard.reachedBy("x11:0", "x11:0"));
    EXPECT_TRUE(keyboard.reachedBy("wayland:0", "x11:0"));
    EXPECT_FALSE(keyboard.reachedBy("x11:1", "x11:0"));
}

TEST_F(KeymapTest, StateMasksArePerDisplay) {
    EXPECT_EQ(keyboard.stateMask("x11:0"), nullptr);
    keyboard.updateStateMask("x11:0", {1, 2, 3});
    // The second update replaces the first. Merging the bits would give 5, 7 and 7 instead of 4, 5
    // and 6.
    keyboard.updateStateMask("x11:0", {4, 5, 6});
    // Clearing a display that has no mask is allowed and must not touch the mask of another.
    keyboard.clearStateMask("wayland:0");
    ASSERT_NE(keyboard.stateMask("x11:0"), nullptr);
    EXPECT_EQ(keyboard.stateMask("x11:0")->depressed, 4u);
    EXPECT_EQ(keyboard.stateMask("x11:0")->latched, 5u);
    EXPECT_EQ(keyboard.stateMask("x11:0")->locked, 6u);
    keyboard.clearStateMask("x11:0");
    EXPECT_EQ(keyboard.stateMask("x11:0"), nullptr);
}

TEST(CustomLayout, ComesFromTheItemElseTheInputMethodsName) {
    // With no layout on the item, the part after "keyboard-" is used. A name without that prefix,
    // or with nothing after it, gives an empty layout.
    EXPECT_EQ(customLayoutFor("", "keyboard-de-neo"), "de-neo");
    EXPECT_EQ(customLayoutFor("fr", "keyboard-de-neo"), "fr");
    EXPECT_EQ(customLayoutFor("", "pinyin"), "");
    EXPECT_EQ(customLayoutFor("", "keyboard-"), "");
}

class CustomStateTest : public KeymapTest {
protected:
    // Declared in the derived fixture, the state is built after the keyboard it refers to and
    // destroyed before it.
    XkbContextState state{keyboard};
};

TEST_F(CustomStateTest, ALayoutOtherThanTheDefaultHasAStateOfItsOwn) {
    // The arguments are the wanted layout, the default layout, the keyboard, the display, and
    // whether to rebuild. "de-neo" is split at the dash into layout and variant, as the keymap
    // comparison shows.
    auto *neo = state.customState("de-neo", "us", keyboard, "x11:0", false);
    ASSERT_NE(neo, nullptr);
    EXPECT_EQ(xkb_state_get_keymap(neo), keyboard.keymap("x11:0", "de", "neo"));
    EXPECT_EQ(state.customLayout(), "de-neo");
    EXPECT_EQ(state.customState("de-neo", "us", keyboard, "x11:0", false), neo);

    // The extra reference keeps the old state's address in use, so the rebuilt state cannot land
    // on it and make the comparison fail by chance.
    const auto kept = xkb::Ptr<xkb_state>(xkb_state_ref(neo));
    EXPECT_NE(state.customState("de-neo", "us", keyboard, "x11:0", true), neo);

    // Asking for the default layout, or for none, drops the custom state and its name. Null tells
    // the caller to stay with the display's layout.
    EXPECT_EQ(state.customState("de-neo", "de-neo", keyboard, "x11:0", false), nullptr);
    EXPECT_EQ(state.customLayout(), "");
    EXPECT_EQ(state.customState("", "us", keyboard, "x11:0", false), nullptr);
}

TEST_F(CustomStateTest, ContextsShareTheKeymapButNotTheState) {
    XkbContextState other{keyboard};
    auto *mine = state.customState("de", "us", keyboard, "x11:0", false);
    auto *theirs = other.customState("de", "us", keyboard, "x11:0", false);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(xkb_state_get_keymap(mine), xkb_state_get_keymap(theirs));

    // Only the first context sees Shift go down. With equal key events afterwards, one gives Z and
    // the other z, though both read the same keymap.
    state.feedKey(keyShiftL, false);
    EXPECT_EQ(state.translate(Key(KemroKey_y, {}, keyY)).sym(), KemroKey_Z);
    EXPECT_EQ(other.translate(Key(KemroKey_y, {}, keyY)).sym(), KemroKey_z);
}

TEST_F(CustomStateTest, ALayoutThatDoesNotCompileLeavesTheDisplaysLayout) {
    EXPECT_EQ(state.customState("zz", "us", keyboard, "x11:0", false), nullptr);
    // The name is remembered although no state exists, and asking again for the same layout still
    // gives null. A failed layout does not block a later one that compiles.
    EXPECT_EQ(state.customLayout(), "zz");
    EXPECT_EQ(state.customState("zz", "us", keyboard, "x11:0", false), nullptr);
    EXPECT_EQ(state.customState("us-nosuchvariant", "us", keyboard, "x11:0", true), nullptr);
    ASSERT_NE(state.customState("de", "us", keyboard, "x11:0", false), nullptr);
    state.resetXkbState();
    EXPECT_EQ(state.customState(), nullptr);
    EXPECT_EQ(state.customLayout(), "");
}

TEST_F(CustomStateTest, TranslationGivesTheLayoutsKeyAndCharacter) {
    ASSERT_NE(state.customState("de", "us", keyboard, "x11:0", false), nullptr);
    // The key arrives with y, the symbol of the display's layout. Translation works from the key
    // code, so it gives the German z and leaves the code as it was.
    const auto z = state.translate(Key(KemroKey_y, {}, keyY));
    EXPECT_EQ(z.sym(), KemroKey_z);
    EXPECT_EQ(z.states(), KeyStates());
    EXPECT_EQ(z.code(), keyY);
    EXPECT_EQ(state.utf32(keyY), U'z');
    // Shift has a symbol but no character, hence 0.
    EXPECT_EQ(state.utf32(keyShiftL), 0u);

    // The repeat bit stays only where the key repeats.
    EXPECT_EQ(state.translate(Key(KemroKey_a, repeatState, keyA)).states(), repeatState);
    EXPECT_EQ(state.translate(Key(KemroKey_Shift_L, repeatState, keyShiftL)).states(), KeyStates());
}

TEST_F(CustomStateTest, HeldModifiersComeFromTheDisplayUntilItReportsNone) {
    struct Step {
        const char *name;
        std::optional<XkbStateMask> activation;
        XkbStateMask display;
        std::optional<bool> shiftPressed;
        bool taken;
        std::uint32_t effective;
        KeySym sym;
    };
    // All steps run on one state, each building on the last. Held modifiers follow the display
    // until a mask arrives with none held; from then on modifiersTaken is true and they come from
    // fed keys alone. So in the third step Shift counts though the display reports 0, and in the
    // fourth the display's Shift is ignored. Locked modifiers keep following the display
    // throughout.
    const std::vector<Step> steps{
        {"activation with Shift held",
         XkbStateMask{shiftMask, 0, 0},
         {shiftMask, 0, 0},
         std::nullopt,
         false,
         shiftMask,
         KemroKey_Z},
        {"the display lets go", std::nullopt, {0, 0, 0}, std::nullopt, true, 0, KemroKey_z},
        {"own Shift press", std::nullopt, {0, 0, 0}, true, true, shiftMask, KemroKey_Z},
        {"display's held mask ignored now",
         std::nullopt,
         {shiftMask, 0, 0},
         false,
         true,
         0,
         KemroKey_z},
        {"display's lock applies",
         std::nullopt,
         {0, 0, lockMask},
         std::nullopt,
         true,
         lockMask,
         KemroKey_Z},
        {"lock released", std::nullopt, {shiftMask, 0, 0}, std::nullopt, true, 0, KemroKey_z},
    };
    ASSERT_NE(state.customState("de", "us", keyboard, "x11:0", false), nullptr);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.activation) {
            state.applyActivationMask(*step.activation);
        }
        if (step.shiftPressed) {
            // The second argument of feedKey means release, so the pressed flag is negated. The
            // key is fed before the display's mask, which must not undo it.
            state.feedKey(keyShiftL, !*step.shiftPressed);
        }
        state.applyKeyMask(step.display);
        EXPECT_EQ(state.modifiersTaken(), step.taken);
        EXPECT_EQ(state.effectiveModifiers(), step.effective);
        const auto key = state.translate(Key(KemroKey_y, {}, keyY));
        EXPECT_EQ(key.sym(), step.sym);
        EXPECT_EQ(key.states(), KeyStates(step.effective));
    }
}

// A mask that did not change since it was last applied is not applied again: the state must read
// as if it had been, whatever keys and masks came in between.
TEST_F(KeymapTest, AKeyMaskGivesWhatApplyingItEveryTimeGives) {
    constexpr int keyAltGr = 108;
    struct Step {
        int code;
        bool isRelease;
        XkbStateMask display;
    };
    // The steps repeat masks across key events, where skipping an unchanged mask could go wrong.
    // On "us,de", Caps Lock at index 7 switches the layout while the mask stays {0, 0, 0}. The
    // mask at index 8 must still put the first layout back, so that the Y key gives y and not z.
    const std::vector<Step> steps{
        {keyA, false, {0, 0, 0}},
        {keyA, true, {0, 0, 0}},
        {keyShiftL, false, {0, 0, 0}},
        {keyY, false, {shiftMask, 0, 0}},
        {keyY, true, {shiftMask, 0, 0}},
        {keyShiftL, true, {shiftMask, 0, 0}},
        {keyA, false, {0, 0, 0}},
        {keyCapsLock, false, {0, 0, 0}},
        // The display has not seen the lock yet: its mask wins over the key.
        {keyY, false, {0, 0, 0}},
        {keyY, true, {0, 0, 0}},
        {keyCapsLock, true, {0, 0, lockMask}},
        {keyA, false, {0, 0, lockMask}},
        {keyA, true, {0, 0, lockMask}},
        {keyAltGr, false, {0, 0, lockMask}},
        {keyY, false, {0, 0, 0}},
        {keyAltGr, true, {0, 0, 0}},
        {keyY, false, {0, 0, 0}},
        {keyY, true, {0, 0, 0}},
    };
    // On the second keymap Caps Lock changes the layout and no modifier.
    keyboard.setParameters("x11:1", {"evdev", "pc105", "grp:caps_toggle"});
    for (const auto &[layout, display] : {std::pair{"de", "x11:0"}, std::pair{"us,de", "x11:1"}}) {
        SCOPED_TRACE(layout);
        XkbContextState context{keyboard};
        auto *mine = context.customState(layout, "us", keyboard, display, false);
        ASSERT_NE(mine, nullptr);
        // The reference shares the keymap but is driven by plain xkbcommon calls that apply the
        // mask at each step, so it shows what the context must match.
        const xkb::Ptr<xkb_state> reference(xkb_state_new(xkb_state_get_keymap(mine)));
        auto *theirs = reference.get();
        // An empty activation mask makes the context take over the held modifiers at once. Both
        // sides then start from zero and track held keys themselves.
        context.applyActivationMask({0, 0, 0});
        xkb_state_update_mask(theirs, 0, 0, 0, 0, 0, 0);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            const auto &step = steps[i];
            context.applyKeyMask(step.display);
            // The reference passes its own held and latched modifiers back in and takes only the
            // locked ones from the display. The three zeros reset the layout, which undoes a
            // switch made by a key.
            xkb_state_update_mask(theirs,
                                  xkb_state_serialize_mods(theirs, XKB_STATE_MODS_DEPRESSED),
                                  xkb_state_serialize_mods(theirs, XKB_STATE_MODS_LATCHED),
                                  step.display.locked, 0, 0, 0);
            // The parts are compared as well as the effective result, since a modifier moved from
            // held to locked would leave the effective value unchanged.
            for (const auto component : {XKB_STATE_MODS_DEPRESSED, XKB_STATE_MODS_LATCHED,
                                         XKB_STATE_MODS_LOCKED, XKB_STATE_MODS_EFFECTIVE}) {
                EXPECT_EQ(xkb_state_serialize_mods(mine, component),
                          xkb_state_serialize_mods(theirs, component));
            }
            EXPECT_EQ(xkb_state_serialize_layout(mine, XKB_STATE_LAYOUT_EFFECTIVE),
                      xkb_state_serialize_layout(theirs, XKB_STATE_LAYOUT_EFFECTIVE));
            // The symbol is read before the key is fed, so a modifier key does not affect its own
            // translation. The incoming key has no symbol, so the answer can only come from the
            // code.
            EXPECT_EQ(context.translate(Key(KemroKey_None, {}, step.code)).sym(),
                      static_cast<KeySym>(xkb_state_key_get_one_sym(theirs, step.code)));
            context.feedKey(step.code, step.isRelease);
            xkb_state_update_key(theirs, step.code, step.isRelease ? XKB_KEY_UP : XKB_KEY_DOWN);
        }
    }
}

TEST_F(CustomStateTest, ARebuiltStateTakesTheDisplaysModifiersAgain) {
    ASSERT_NE(state.customState("de", "us", keyboard, "x11:0", false), nullptr);
    state.applyActivationMask({0, 0, 0});
    ASSERT_TRUE(state.modifiersTaken());
    // Rebuilding also forgets that the modifiers were taken over. The held Shift in the next mask
    // therefore counts again, where the earlier state would have ignored it.
    state.customState("de", "us", keyboard, "x11:0", true);
    EXPECT_FALSE(state.modifiersTaken());
    state.applyKeyMask({shiftMask, 0, 0});
    EXPECT_EQ(state.effectiveModifiers(), shiftMask);
}

} // namespace
} // namespace kemro
