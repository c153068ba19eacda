#include "keytables.h"

#include <kemro/utils/key.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace kemro {
namespace {

bool isStrictlyAscending(const auto &table, auto column) {
    return std::ranges::adjacent_find(table, std::ranges::greater_equal(), column) == table.end();
}

TEST(KeyTables, AreSortedAndUnique) {
    EXPECT_TRUE(isStrictlyAscending(keyNameList, std::identity()));
    EXPECT_TRUE(isStrictlyAscending(keyNameOffsetByValue, &KeyNameOffset::value));
    EXPECT_TRUE(isStrictlyAscending(keyNameListCompat,
                                    [](const KeyText &row) { return std::string_view(row.text); }));
    EXPECT_TRUE(isStrictlyAscending(keysym_to_unicode_tab, &KeySymUnicode::keysym));
    EXPECT_TRUE(isStrictlyAscending(unicode_to_keysym_tab, &KeySymUnicode::unicode));

    std::set<std::uint32_t> displayed;
    for (const auto &row : keyname) {
        EXPECT_TRUE(displayed.insert(row.value).second) << row.text;
    }
}

TEST(KeyTables, EveryNameParsesAndEveryValuePrintsItsFirstName) {
    ASSERT_EQ(keyNameList.size(), keyValueByNameOffset.size());
    std::map<KeySym, std::string_view> firstNames;
    for (std::size_t i = 0; i < keyNameList.size(); ++i) {
        const auto sym = static_cast<KeySym>(keyValueByNameOffset[i]);
        EXPECT_EQ(Key(keyNameList[i]), Key(sym)) << keyNameList[i];
        firstNames.emplace(sym, keyNameList[i]);
    }
    EXPECT_EQ(firstNames.size(), keyNameOffsetByValue.size());
    for (const auto &[sym, name] : firstNames) {
        EXPECT_EQ(Key::keySymToString(sym), name);
    }
}

TEST(KeyTables, EveryLegacyNameParses) {
    for (const auto &row : keyNameListCompat) {
        EXPECT_EQ(Key(row.text).sym(), row.value) << row.text;
    }
}

TEST(KeyTables, EveryLegacyCharacterConvertsBackToASymbolOfTheSameCharacter) {
    for (const auto &row : keysym_to_unicode_tab) {
        EXPECT_EQ(Key::keySymToUnicode(static_cast<KeySym>(row.keysym)), row.unicode);
        const auto sym = Key::keySymFromUnicode(row.unicode);
        EXPECT_LE(sym, keysym_to_unicode_tab.back().keysym);
        EXPECT_EQ(Key::keySymToUnicode(sym), row.unicode);
    }
}

} // namespace
} // namespace kemro
