// Keys: parsing, printing, saving, Unicode, normalising, hotkeys and classification.

#include <kemro/utils/key.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/localedir.h>
#include <kemro/testing/logcapture.h>
#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/utf8.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace kemro {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Key and
// outside the unnamed one. It prints symbol and states in hexadecimal, then the code in decimal.
void PrintTo(const Key &key, std::ostream *out) {
    *out << std::hex << key.sym() << '/' << key.states().toInteger() << '/' << std::dec
         << key.code();
}

namespace {

using enum KeyState;
using namespace std::string_view_literals;

constexpr KeyStates capsLock(0x2);

Key keyOf(std::uint32_t sym, KeyStates states = {}, int code = 0) {
    // The cast lets tests use symbol numbers that need not have an enumerator.
    return Key(static_cast<KeySym>(sym), states, code);
}

/// A key in its text form, with further states that the text cannot express.
Key with(const char *text, KeyStates extra) {
    const Key key(text);
    return Key(key.sym(), key.states() | extra, key.code());
}

TEST(Key, Parses) {
    // Modifier names are case-sensitive, and other text around them is skipped. Each modifier is
    // taken once, so "Alt+Alt+a" leaves "Alt+a" as an unknown key name: the symbol is 0 but the
    // Alt state stays. A number in angle brackets is a key code, read up to the first character
    // that does not fit, so "< -7x>" gives -7. One too large for an int gives an empty key, and
    // "<" by itself is the character.
    const std::pair<std::string_view, Key> cases[] = {
        {"", {}},
        {"NoSuchKey", {}},
        {"control+a", {}},
        {"XF86AddFavorite", {}},
        {"AddFavorite", keyOf(0x1008FF39)},
        {"Q", keyOf(0x51)},
        {"Clear", keyOf(0xFF0B)},
        {"Select", keyOf(0xFF60)},
        {"ENTER", keyOf(0xFF0D)},
        {"PGUP", keyOf(0xFF55)},
        {"LCTRL", keyOf(0xFFE3)},
        {"KANATU", keyOf(0x4C2)},
        {"SERBIANDZE", keyOf(0x6AF)},
        {"CTRL_ALT_DELETE", keyOf(0xFFFF, {Ctrl, Alt})},
        {"SHIFT_SUPER_HYPER_a", keyOf('a', {Shift, Super, Hyper})},
        {"Control++", keyOf('+', Ctrl)},
        {"junk Alt+ junk Shift+a", keyOf('a', {Alt, Shift})},
        {"Alt+Alt+a", keyOf(0, Alt)},
        {"<", keyOf('<')},
        {"€", keyOf(0x13A4)},
        {"中", keyOf(0x1004E2D)},
        {"€€", {}},
        {"\xE2\x82", {}},
        {"a\0b"sv, {}},
        {"<36>", keyOf(0, {}, 36)},
        {"Alt+< -7x>", keyOf(0, Alt, -7)},
        {"<>", {}},
        {"Alt+<abc>", keyOf(0, Alt)},
        {"<99999999999>", {}},
    };
    for (const auto &[text, key] : cases) {
        EXPECT_EQ(Key(text), key) << text;
    }
    EXPECT_EQ(Key(static_cast<const char *>(nullptr)), Key());
}

TEST(Key, ParsesModifiersInAnyOrderAndPrintsThemInOne) {
    // The names must start in sorted order, because next_permutation() reports false once it wraps
    // round to that order. Starting elsewhere would skip some of the 120 arrangements.
    std::vector<std::string> names{"Alt", "Control", "Hyper", "Shift", "Super"};
    do {
        const Key key(stringutils::join(names.begin(), names.end(), "+") + "+a");
        ASSERT_EQ(key, keyOf('a', KeyStates(0x6D)));
        ASSERT_EQ(key.toString(), "Control+Alt+Shift+Super+Hyper+a");
    } while (std::ranges::next_permutation(names).found);
}

TEST(Key, Prints) {
    // States alone print as nothing, not as "Control+". A symbol takes precedence over a code, so
    // the comma with code 36 prints as "comma", and its extra state bit is left out. Super2 and
    // Hyper2 print like Super and Hyper.
    const std::pair<Key, const char *> cases[] = {
        {keyOf(0, Ctrl), ""},
        {keyOf(0x0FFFFFF0, Ctrl), ""},
        {keyOf(0x1000001), ""},
        {keyOf(0, Alt, 36), "Alt+<36>"},
        {keyOf(',', capsLock, 36), "comma"},
        {Key("Prior"), "Page_Up"},
        {Key("Page_Down"), "Next"},
        {Key("Shift+ISO_Left_Tab"), "Shift+Tab"},
        {Key("Control+Control_L"), "Control+Control_L"},
        {keyOf('a', {Super2, Hyper2}), "Super+Hyper+a"},
        {Key("Control+€"), "Control+€"},
    };
    for (const auto &[key, text] : cases) {
        EXPECT_EQ(key.toString(), text);
    }
    const test::LogCapture log;
    KEMRO_LOG(Info) << KeyList{with("Control+a", capsLock)};
    // The log adds the raw states because the text cannot show them all: 6 is Control, 4, plus the
    // extra bit, 2.
    EXPECT_EQ(log.messages(), "[Key(Control+a states=6)]");
}

TEST(Key, EveryCharacterHotkeySurvivesBeingSaved) {
    for (std::uint32_t unicode = 0x20; unicode < 0x20000; ++unicode) {
        const Key key("Control+" + utf8::UCS4ToUTF8(unicode));
        // Code points that give no usable key, such as surrogates, are skipped. For the rest, the
        // printed form must parse back to an equal key, or a saved hotkey would change when loaded
        // again.
        if (key.isValid() && unicode != 0x7F) {
            ASSERT_EQ(Key(key.toString()), key);
        }
    }
}

TEST(Key, PrintsTranslatedNames) {
    const test::LocaleDir dir;
    const test::ScopedEnvironment language{{"LANGUAGE", "de"}};
    dir.add("de", "kemro5",
            test::poEntry("Control", "Strg", "Key name") +
                test::poEntry("Left Control", "Strg links", "Key name") +
                test::poEntry("Space", "Weltraum"));
    // Locals are destroyed in reverse order, so declaring the catalogue last undoes it before the
    // language and the directory it depends on.
    const test::ScopedCatalogue catalogue("kemro5", dir.path());

    // A modifier that merely repeats the key itself is dropped, which makes "Control+Control_L"
    // just "Strg links". "Right Shift" has no entry and stays English. "Space" stays too, because
    // its entry lacks the "Key name" context that the lookup uses.
    const std::pair<const char *, const char *> cases[] = {
        {"Control+Control_L", "Strg links"},
        {"Control+Shift+Shift_R", "Strg+Right Shift"},
        {"Control+<36>", "Strg+<36>"},
        {"space", "Space"},
        {"Next", "Page Down"},
        {"comma", ","},
        {"Linefeed", "Linefeed"},
        {"F1", "F1"},
    };
    for (const auto &[plain, translated] : cases) {
        EXPECT_EQ(Key(plain).toString(KeyStringFormat::Translated), translated);
    }
}

TEST(Key, ListsKeepOnlyKeysWithASymbol) {
    // Spaces, tabs and newlines all separate keys. "<36>" is a valid key by its code, but it is
    // dropped for want of a symbol.
    const auto keys = Key::keyListFromString(" Control+a \t nonsense <36>\ncomma");
    EXPECT_EQ(Key::keyListToString(keys), "Control+a comma");
    EXPECT_EQ(Key::keyListToString({}), "");
}

TEST(Key, ConvertsBetweenSymbolsAndUnicode) {
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Symbols from 0x1000000 up carry the code point in their low bits, so 0x101F600 is U+1F600.
    // The offset prevents clashes: symbol 0xFF08 means character 8, so the character U+FF08 has to
    // become 0x100FF08.
    const Pairs bothWays = {
        {'a', 'a'},       {0xE9, 0xE9},         {0xFF08, 8},         {0xFF0B, 11},
        {0xFF0D, 13},     {0xFF1B, 27},         {0xFFFF, 127},       {0x1A1, 0x104},
        {0x1000001, 1},   {0x101F600, 0x1F600}, {0x8A2, 0x250C},     {0x9F1, 0x2500},
        {0x8A6, 0x2502},  {0xBDA, 0x2282},      {0x8DB, 0x2283},     {0xBC3, 0x2229},
        {0x8DD, 0x222A},  {0x8DE, 0x2227},      {0x8DF, 0x2228},     {0xBCF, 0x25CB},
        {0x20A9, 0x20A9}, {0x13A4, 0x20AC},     {0x100FF08, 0xFF08},
    };
    for (const auto &[sym, unicode] : bothWays) {
        EXPECT_EQ(Key::keySymToUnicode(static_cast<KeySym>(sym)), unicode);
        EXPECT_EQ(Key::keySymFromUnicode(unicode), sym);
    }

    // Several symbols can share a character, and the way back picks another one: 0xFFB9 gives '9',
    // but '9' gives the plain digit. A result of 0 means no character, as for a surrogate, for a
    // value past U+10FFFF, and for 0x101A1, which must not be mistaken for 0x1A1.
    const Pairs toUnicodeOnly = {
        {0xFF80, ' '},  {0xFF89, '\t'}, {0xFF8D, '\r'},   {0xFFAA, '*'},
        {0xFFB9, '9'},  {0xFFBD, '='},  {0x20AC, 0x20AC}, {0xFFBE, 0},
        {0x100D800, 0}, {0x1110000, 0}, {0x101A1, 0},
    };
    for (const auto &[sym, unicode] : toUnicodeOnly) {
        EXPECT_EQ(Key::keySymToUnicode(static_cast<KeySym>(sym)), unicode) << sym;
    }
    // Surrogates, Unicode noncharacters and values above 0x10FFFF have no symbol.
    for (const std::uint32_t noCharacter : {0xD800, 0xFDD0, 0xFDEF, 0xFFFE, 0x1FFFF, 0x110000}) {
        EXPECT_EQ(Key::keySymFromUnicode(noCharacter), KemroKey_None) << noCharacter;
    }
    EXPECT_EQ(Key::keySymToUTF8(KemroKey_EuroSign), "€");
    EXPECT_EQ(Key::keySymToUTF8(KemroKey_F1), "");
}

TEST(Key, Normalizes) {
    // Shift is dropped where the symbol already shows its effect, as with "exclam", but kept for
    // space, Return, function keys and bare codes. A letter becomes upper case once another
    // modifier is held, and then Shift has to stay, or Control+Shift+z would equal Control+a's
    // form for z. Super2 turns into Super, while Hyper2 is dropped.
    const std::pair<Key, const char *> cases[] = {
        {with("a", capsLock | Virtual), "a"},
        {Key("Shift+a"), "a"},
        {Key("Shift+A"), "A"},
        {Key("Control+a"), "Control+A"},
        {Key("Control+Shift+z"), "Control+Shift+Z"},
        {with("a", {Super2, Hyper2}), "Super+A"},
        {Key("Shift+1"), "1"},
        {Key("Control+Shift+exclam"), "Control+exclam"},
        {Key("Shift+BackSpace"), "BackSpace"},
        {Key("Shift+space"), "Shift+space"},
        {Key("Shift+Return"), "Shift+Return"},
        {Key("Shift+ISO_Left_Tab"), "Shift+Tab"},
        {Key("Shift+F1"), "Shift+F1"},
        {Key("Shift+<36>"), "Shift+<36>"},
    };
    for (const auto &[key, normal] : cases) {
        EXPECT_EQ(key.normalize(), Key(normal)) << normal;
    }
}

// The key event is the object the method is called on, and the configured text is parsed into its
// argument. Both hotkey tests below share this layout.
struct MatchCase {
    Key arrived;
    const char *configured;
    bool matches;
};

TEST(Key, ChecksAgainstHotkeys) {
    // check() does not normalise, so "Control+A" fails against "Control+a". A hotkey given as a
    // code is compared by code and states, whatever the symbol. An invalid key matches nothing,
    // not even its equal. For a modifier key its own state bit is optional on either side, but a
    // further modifier such as Control still prevents a match.
    const MatchCase cases[] = {
        {with("Control+a", capsLock), "Control+a", true},
        {Key("Control+A"), "Control+a", false},
        {Key("Control+Alt+a"), "Control+a", false},
        {with("a", Super2), "Super+a", true},
        {with("a", Hyper2), "Hyper+a", false},
        {keyOf('a', Alt | capsLock, 36), "Alt+<36>", true},
        {keyOf('a', Alt, 37), "Alt+<36>", false},
        {keyOf('a', {}, 36), "Alt+<36>", false},
        {Key(), "", false},
        {Key("VoidSymbol"), "VoidSymbol", false},
        {Key("Control+Control_L"), "Control_L", true},
        {Key("Control_L"), "Control+Control_L", true},
        {Key("Control_R"), "Control_L", false},
        {Key("Control+Shift+Shift_L"), "Shift_L", false},
        {with("Shift_L", capsLock), "Shift_L", false},
    };
    for (const auto &c : cases) {
        // The loop variable is a reference into the array, so subtracting the array's start gives
        // the index of the failing case.
        EXPECT_EQ(c.arrived.check(Key(c.configured)), c.matches) << "case " << &c - cases;
    }
}

TEST(Key, RecognisesTheReleaseOfAModifierHotkey) {
    // While a modifier is being released its own state is still set. A bare "Shift_L" hotkey
    // insists on the side, but a combination accepts either side and the release of any of its
    // modifiers, provided the others are held. Control_R therefore completes "Control+Shift_L"
    // when Shift is down. Meta counts as Alt here, and Hyper as Super.
    const MatchCase cases[] = {
        {Key("Shift+Shift_L"), "Shift_L", true},
        {Key("Shift+Shift_R"), "Shift_L", false},
        {Key("Shift+Shift_R"), "Shift+Shift_L", true},
        {Key("Control+Shift+Control_R"), "Control+Shift_L", true},
        {Key("Control+Control_R"), "Control+Shift_L", false},
        {Key("Alt+Shift+Meta_L"), "Alt+Shift_L", true},
        {Key("Super+Shift+Hyper_R"), "Super+Shift_L", true},
        {Key("Control+Control_L"), "Control+a", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.arrived.isReleaseOfModifier(Key(c.configured)), c.matches)
            << "case " << &c - cases;
    }
}

TEST(Key, Classifies) {
    // Each row pairs a member function with keys that must and must not satisfy it, many of them
    // neighbours of a range, such as "@" and "[" around A to Z. keyListFromString() silently drops
    // names it cannot parse, so a misspelt name in a row would go untested.
    const struct {
        bool (Key::*is)() const;
        KeyList yes, no;
    } cases[] = {
        {&Key::isValid, {Key("a"), Key("<1>")}, {keyOf(0, Ctrl), Key("VoidSymbol")}},
        {&Key::isModifier, Key::keyListFromString("Shift_L Meta_R Hyper_R"),
         Key::keyListFromString("Caps_Lock Shift_Lock Shift+a")},
        {&Key::hasModifier,
         {Key("Hyper+a"), with("a", Super2), with("a", ExtraModifier)},
         {with("Shift_L", capsLock | Hyper2 | Virtual)}},
        {&Key::isVirtual, {with("a", Virtual)}, {Key("Alt+a")}},
        {&Key::isSimple, {Key(" "), Key("~")}, {Key("é"), with("a", capsLock)}},
        {&Key::isUAZ, Key::keyListFromString("A Z"), Key::keyListFromString("@ [ a Shift+A")},
        {&Key::isLAZ, Key::keyListFromString("a z"), Key::keyListFromString("` { A Alt+a")},
        {&Key::isDigit, Key::keyListFromString("0 9 KP_0 KP_9"),
         Key::keyListFromString("/ : Alt+1")},
        {&Key::isCursorMove, Key::keyListFromString("Home Control+Shift+End KP_Home KP_End"),
         Key::keyListFromString("Begin KP_Begin Alt+Left")},
        {&Key::isKeyPad, Key::keyListFromString("KP_Space KP_F1 KP_Delete Alt+KP_9 KP_Equal"),
         Key::keyListFromString("Num_Lock F1 9")},
    };
    for (const auto &c : cases) {
        for (const auto &key : c.yes) {
            EXPECT_TRUE((key.*c.is)()) << "case " << &c - cases << ": " << key.toString();
        }
        for (const auto &key : c.no) {
            EXPECT_FALSE((key.*c.is)()) << "case " << &c - cases << ": " << key.toString();
        }
    }
}

TEST(Key, DigitsSelectCandidates) {
    EXPECT_EQ(Key("KP_7").digit(), 7);
    // digit() accepts no states at all, whereas digitSelection() ignores this bit. Selections
    // count from 0, so "1" gives 0 and "0" gives 9. The argument names the modifiers that must be
    // held, and -1 means no selection.
    EXPECT_EQ(with("7", capsLock).digit(), -1);
    EXPECT_EQ(with("1", capsLock).digitSelection(), 0);
    EXPECT_EQ(Key("Alt+KP_0").digitSelection(Alt), 9);
    EXPECT_EQ(Key("Alt+1").digitSelection(), -1);
    EXPECT_EQ(Key("a").digitSelection(), -1);
}

} // namespace
} // namespace kemro
