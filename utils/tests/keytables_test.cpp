// The key tables: sorted and unique, names and characters round trip, and the indexes agree.

#include "keycharacterindex.h"
#include "keynameindex.h"
#include "keytables.h"

#include <kemro/internal/findrow.h>

#include <kemro/utils/key.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace kemro {
namespace {

// Checks that the key tables are strictly sorted, that names, symbols and characters convert into
// one another through Key, and that the index functions answer as plain searches of the tables do.
// The sorting comes first in importance, because the searched... helpers below rely on it for
// their reference answers. This helper looks for the first neighbouring pair whose left side is
// greater than or equal to the right, so a duplicate fails just as a descending pair does.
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
    // This table is not required to be sorted, so a set finds the duplicates: insert reports false
    // in second when the value was already there.
    for (const auto &row : keyname) {
        EXPECT_TRUE(displayed.insert(row.value).second) << row.text;
    }
}

TEST(KeyTables, EveryNameParsesAndEveryValuePrintsItsFirstName) {
    // Fatal on purpose, because the loop uses one index for both arrays and would read past the
    // shorter one.
    ASSERT_EQ(keyNameList.size(), keyValueByNameOffset.size());
    std::map<KeySym, std::string_view> firstNames;
    for (std::size_t i = 0; i < keyNameList.size(); ++i) {
        const auto sym = static_cast<KeySym>(keyValueByNameOffset[i]);
        EXPECT_EQ(Key(keyNameList[i]), Key(sym)) << keyNameList[i];
        // emplace leaves an existing entry alone, so a symbol with several names keeps the one
        // that stands first in keyNameList. That is the name keySymToString has to print.
        firstNames.emplace(sym, keyNameList[i]);
    }
    // The offset table needs exactly one row for each distinct symbol, however many names the
    // symbol has.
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
        // Compared by character and not by symbol, since rows with different symbols may share one
        // character and only one of them can come back.
        const auto sym = Key::keySymFromUnicode(row.unicode);
        // The table ascends by keysym, so its last row is the largest legacy symbol.
        EXPECT_LE(sym, keysym_to_unicode_tab.back().keysym);
        EXPECT_EQ(Key::keySymToUnicode(sym), row.unicode);
    }
}

} // namespace
} // namespace kemro

namespace kemro {
namespace {

/// What the binary searches of the name tables give.
std::optional<std::uint32_t> searchedValue(std::string_view name) {
    // lower_bound gives the first name that is not less than the wanted one, which may be the end
    // or a longer name, hence both tests.
    if (const auto found = std::ranges::lower_bound(keyNameList, name);
        found != keyNameList.end() && *found == name) {
        return keyValueByNameOffset[found - keyNameList.begin()];
    }
    const auto legacyName = [](const KeyText &row) { return std::string_view(row.text); };
    // Reached only when the main list has no such name, so the main list wins over the legacy one.
    if (const auto found = std::ranges::lower_bound(keyNameListCompat, name, {}, legacyName);
        found != keyNameListCompat.end() && legacyName(*found) == name) {
        return found->value;
    }
    return std::nullopt;
}

TEST(KeyTables, TheNameIndexAnswersAsTheSearchesDo) {
    // The explicit length 4 keeps the NUL inside the string; without it the text would end there.
    std::vector<std::string> names = {"", "€", std::string("Tab\0", 4), std::string("\0Tab", 4)};
    for (const auto view : keyNameList) {
        const std::string name(view);
        names.push_back(name);
        // Near misses for each name: "Tab" adds "Ta", "Tabx" and, with bit 0x20 flipped in its
        // first letter, "tab". Some of them may be real names, so the search decides what is
        // expected.
        names.push_back(name.substr(0, name.size() - 1));
        names.push_back(name + 'x');
        auto flipped = name;
        flipped[0] = static_cast<char>(flipped[0] ^ 0x20);
        names.push_back(flipped);
    }
    for (const auto &row : keyNameListCompat) {
        names.emplace_back(row.text);
    }
    for (const auto &name : names) {
        EXPECT_EQ(findKeyNameValue(name), searchedValue(name)) << name;
    }
}

/// What the binary searches of the tables sorted by symbol give.
std::optional<std::string_view> searchedName(std::uint32_t value) {
    const auto *row = findRow(keyNameOffsetByValue, value, &KeyNameOffset::value);
    return row ? std::optional(keyNameList[row->offset]) : std::nullopt;
}

std::uint32_t searchedCharacter(std::uint32_t sym) {
    const auto *row = findRow(keysym_to_unicode_tab, sym, &KeySymUnicode::keysym);
    // Zero stands for no character, the same answer that findLegacyKeyCharacter has to give for an
    // unknown symbol.
    return row ? row->unicode : 0;
}

TEST(KeyTables, TheSymbolIndexesAnswerAsTheSearchesDo) {
    // Every symbol of the legacy pages and the next ones, and beside every named symbol.
    std::vector<std::uint32_t> syms(0x30000);
    std::iota(syms.begin(), syms.end(), 0);
    for (const auto &row : keyNameOffsetByValue) {
        syms.insert(syms.end(), {row.value - 1, row.value, row.value + 1});
    }
    syms.insert(syms.end(), {0xFFFFFFFF, 0x80000000});
    for (const auto sym : syms) {
        EXPECT_EQ(findPrintedKeyName(sym), searchedName(sym)) << sym;
        EXPECT_EQ(findLegacyKeyCharacter(sym), searchedCharacter(sym)) << sym;
    }
}

} // namespace
} // namespace kemro
