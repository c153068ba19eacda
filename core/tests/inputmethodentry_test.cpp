// Input method entries, and the entries that descriptions give.

#include <kemro/core/inputmethodentry.h>

#include "inputmethodinfo.h"

#include <kemro/testing/environment.h>
#include <kemro/testing/initext.h>

#include <gtest/gtest.h>

namespace kemro {
namespace {

// Exercises an entry directly, through its setters, a move and isKeyboard, and then follows the
// path from description text to an entry. Those later tests share a helper that parses INI text
// and converts it under the fixed unique name "im". The move test counts destroyed user data to
// show that the entry owns it and hands it on.
TEST(InputMethodEntry, SettersChainAndTheEntryMoves) {
    // Counts its destruction in a variable outside the entry. The variable is declared before the
    // entries, so it outlives them and their tags.
    struct Tag : InputMethodEntryUserData {
        explicit Tag(int *destroyed) : destroyed(destroyed) {}
        ~Tag() override { ++*destroyed; }
        int *destroyed;
    };
    int destroyed = 0;
    InputMethodEntry entry("pinyin", "Pinyin", "zh_CN", "engine");
    entry.setNativeName("拼音").setIcon("icon").setLabel("拼").setConfigurable(true);
    entry.setUserData(std::make_unique<Tag>(&destroyed));
    entry.setUserData(std::make_unique<Tag>(&destroyed));
    // Setting user data again destroys the first tag at once, while the second one lives on.
    EXPECT_EQ(destroyed, 1);
    // Remembers the address, to show later that the move passes on the same object and not another
    // one.
    const auto *data = entry.userData();

    InputMethodEntry moved(std::move(entry));
    // Gives the moved-from entry a defined state again before it is read. Nothing of its former
    // self, such as the configurable flag, may show through.
    entry = InputMethodEntry("other", "", "", "");
    EXPECT_EQ(entry.uniqueName(), "other");
    EXPECT_EQ(entry.userData(), nullptr);
    EXPECT_FALSE(entry.isConfigurable());

    EXPECT_EQ(moved.uniqueName(), "pinyin");
    EXPECT_EQ(moved.name(), "Pinyin");
    EXPECT_EQ(moved.nativeName(), "拼音");
    EXPECT_EQ(moved.icon(), "icon");
    EXPECT_EQ(moved.label(), "拼");
    EXPECT_EQ(moved.languageCode(), "zh_CN");
    EXPECT_EQ(moved.addon(), "engine");
    EXPECT_TRUE(moved.isConfigurable());
    EXPECT_EQ(moved.userData(), data);
    moved = InputMethodEntry("x", "", "", "");
    // One tag went when it was replaced, and the other goes now that its owner is overwritten; the
    // move itself destroyed none.
    EXPECT_EQ(destroyed, 2);
}

TEST(InputMethodEntry, IsKeyboardNeedsThePrefixAndTheKeyboardAddon) {
    // The hyphen belongs to the prefix and nothing has to follow it: "keyboard-" passes and
    // "keyboard" does not. The addon is compared as a whole, so "keyboard2" fails.
    const struct {
        const char *uniqueName;
        const char *addon;
        bool expected;
    } cases[] = {
        {"keyboard-us", "keyboard", true}, {"keyboard-us", "engine", false},
        {"us", "keyboard", false},         {"keyboard", "keyboard", false},
        {"keyboard-", "keyboard", true},   {"keyboard-us", "keyboard2", false},
    };
    for (const auto &[uniqueName, addon, expected] : cases) {
        EXPECT_EQ(InputMethodEntry(uniqueName, "n", "", addon).isKeyboard(), expected)
            << uniqueName << " of " << addon;
    }
}

// Gives nothing for a description that is switched off; damaged text still gives an entry, with
// defaults.
std::optional<InputMethodEntry> describe(std::string_view text) {
    return entryFromDescription("im", test::fromIni(text));
}

TEST(InputMethodInfo, GivesTheEntry) {
    // Fixes the language, so that the name does not depend on the environment of the run. With
    // de_DE the plain Name[de] is found, hence "Mozc DE".
    const test::ScopedEnvironment locale{{"KEMRO_LOCALE", "de_DE"}};
    const auto entry = describe("[InputMethod]\nName=Mozc\nName[de]=Mozc DE\nName[ja]=モズク\n"
                                "Icon=mozc\nLabel=あ\nLangCode=ja\nAddon=mozc\n"
                                "Configurable=True\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->uniqueName(), "im");
    EXPECT_EQ(entry->name(), "Mozc DE");
    EXPECT_EQ(entry->nativeName(), "モズク");
    EXPECT_EQ(entry->icon(), "mozc");
    EXPECT_EQ(entry->label(), "あ");
    EXPECT_EQ(entry->languageCode(), "ja");
    EXPECT_EQ(entry->addon(), "mozc");
    EXPECT_TRUE(entry->isConfigurable());
}

TEST(InputMethodInfo, NativeNameOnlyFromADifferentTranslationOfItsLanguage) {
    // A region falls back to its language, so ja_JP finds Name[ja]. A translation that equals the
    // name gives no native name, and neither do the languages "*" and "", even where a key in
    // those brackets exists.
    const struct {
        const char *language;
        const char *translations;
        const char *nativeName;
    } cases[] = {
        {"ja", "Name[ja]=日本語\n", "日本語"},
        {"ja_JP", "Name[ja]=日本語\n", "日本語"},
        {"ja", "Name[ja]=Name\n", ""},
        {"ja", "", ""},
        {"*", "Name[*]=Any\n", ""},
        {"", "Name[]=None\n", ""},
        {"de", "Name[ja]=日本語\n", ""},
    };
    for (const auto &[language, translations, nativeName] : cases) {
        const auto entry = describe(std::string("[InputMethod]\nName=Name\nAddon=a\nLangCode=") +
                                    language + "\n" + translations);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->nativeName(), nativeName) << language << ": " << translations;
    }
}

TEST(InputMethodInfo, SwitchedOffOrDamagedDescriptions) {
    EXPECT_FALSE(describe("[InputMethod]\nName=A\nAddon=a\nEnable=False\n"));

    // Values that do not parse take the defaults, so the entry stays switched on.
    const auto damaged = describe("[InputMethod]\nName=A\nEnable=maybe\nConfigurable=yes\n");
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->isConfigurable());
    EXPECT_EQ(damaged->addon(), "");

    // Without an [InputMethod] section every value takes its default, which means switched on but
    // with no name or addon. Whether such an entry is usable is left to the caller.
    for (const auto *text : {"", "Name=A\nAddon=a\n", "[Other]\nName=A\n", "\x01[\n=\n"}) {
        const auto entry = describe(text);
        ASSERT_TRUE(entry) << text;
        EXPECT_EQ(entry->name(), "") << text;
        EXPECT_EQ(entry->addon(), "") << text;
    }
}

} // namespace
} // namespace kemro
