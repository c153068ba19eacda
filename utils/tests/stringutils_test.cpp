// Byte string helpers: affixes, trimming, splitting, joining, searching and escaping.

#include <kemro/utils/stringutils.h>

#include <gtest/gtest.h>

namespace kemro::stringutils {
namespace {

using namespace std::string_literals;
using Pieces = std::vector<std::string>;

// An empty affix fits any text, even an empty one, and an affix longer than the text does not fit.
TEST(StringUtils, Affixes) {
    EXPECT_TRUE(startsWith("abc"s, "ab"));
    EXPECT_TRUE(endsWith("abc", "bc"s));
    EXPECT_TRUE(startsWith("", "") && endsWith("", ""));
    EXPECT_FALSE(startsWith("ab", "abc") || endsWith("bc", "abc"));
}

TEST(StringUtils, Trim) {
    // The range runs from start up to but not including end: in "\t a b\r\n" it is 2 to 5, and the
    // inner space stays. A text of six blanks gives 6 and 6, not zeros. The bytes A0 and 85 and a
    // null byte are not blanks.
    const struct {
        std::string text;
        std::size_t start, end;
    } cases[] = {
        {"", 0, 0},          {" \t\n\v\f\r", 6, 6}, {"\t a b\r\n", 2, 5},
        {"\xA0x\x85", 0, 3}, {"\0 x \0"s, 0, 5},
    };
    for (const auto &[text, start, end] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trimInplace(text), std::pair(start, end));
        // The view points into the text itself, even when nothing is left, so the text must
        // outlive it.
        EXPECT_EQ(trimView(text).data(), text.data() + start);
        EXPECT_EQ(trim(text), text.substr(start, end - start));
    }
}

TEST(StringUtils, Split) {
    // Each character of the delimiters separates by itself. When empty pieces are kept, " a, b"
    // has three separators and so four pieces: "", "a", "", "b". An empty text is one empty piece,
    // and without delimiters the text stays whole.
    const struct {
        std::string text, delimiters;
        Pieces skipping, keeping;
    } cases[] = {
        {"", ",", {}, {""}},
        {",", ",", {}, {"", ""}},
        {"a,,b,", ",", {"a", "b"}, {"a", "", "b", ""}},
        {" a, b", ", ", {"a", "b"}, {"", "a", "", "b"}},
        {"a,b", "", {"a,b"}, {"a,b"}},
        {"a\0b,c"s, ",", {"a\0b"s, "c"}, {"a\0b"s, "c"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split(c.text, c.delimiters), c.skipping);
        EXPECT_EQ(split(c.text, c.delimiters, SplitBehavior::KeepEmptyPieces), c.keeping);
    }
}

TEST(StringUtils, JoinAndConcat) {
    // Separators go between pieces even when these are empty, so three pieces have two.
    const std::pair<Pieces, std::string> cases[] = {
        {{}, ""}, {{"a"}, "a"}, {{"", "a", ""}, ", a, "}};
    for (const auto &[pieces, joined] : cases) {
        EXPECT_EQ(join(pieces.begin(), pieces.end(), ", "), joined);
    }
    // The null byte comes as a string with a length, so it does not end the result.
    EXPECT_EQ(concat("a", "\0"s, std::string_view("c")), "a\0c"s);
}

TEST(StringUtils, JoinPath) {
    // One slash goes between pieces, whatever slashes they bring. A first piece of slashes alone
    // stays as it is: "//" and "usr" give "//usr". Empty pieces still count, so "a", "" and "b"
    // give "a//b".
    const std::pair<std::string, std::string> cases[] = {
        {joinPath(), ""},
        {joinPath("/a//"), "/a"},
        {joinPath("/", "usr", "lib"), "/usr/lib"},
        {joinPath("//", "usr"), "//usr"},
        {joinPath("a/", "/b/c/"s), "a/b/c"},
        {joinPath("a", "", "b"), "a//b"},
        {joinPath("a", "//"), "a/"},
        {joinPath("", "a"), "/a"},
    };
    for (const auto &[joined, expected] : cases) {
        EXPECT_EQ(joined, expected);
    }
}

TEST(StringUtils, ReplaceAll) {
    // The search goes from left to right and does not look at its own output: "aaaaa" has two
    // pairs and one letter over, "bba", and the "ab" that forms when "xaabbx" loses its middle
    // stays. An empty search text changes nothing.
    const struct {
        std::string text, before, after, result;
    } cases[] = {
        {"abc", "", "x", "abc"},
        {"abc", "x", "y", "abc"},
        {"aaaaa", "aa", "b", "bba"},
        {"a-a", "a", "aa", "aa-aa"},
        {"xaabbx", "ab", "", "xabx"},
        {std::string(300, 'a') + "!", "a", "bb", std::string(600, 'b') + "!"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(replaceAll(c.text, c.before, c.after), c.result) << c.text;
    }
}

TEST(StringUtils, BackwardSearchFindsWhatRfindFinds) {
    // Has a null byte, bytes above 127 and a long run of one letter, which gives many partial
    // matches.
    const std::string text = "ab\xFF\0abab\xFF"s + std::string(100, 'a') + "b";
    const std::string needles[] = {"",   "a",       "ab", "\xFF\0"s, "x", text.substr(5, 80),
                                   text, text + "a"};
    for (const auto &needle : needles) {
        // Includes the position just past the end, from which an empty text is found as well.
        for (std::size_t from = 0; from <= text.size(); ++from) {
            ASSERT_EQ(backwardSearch(text, needle, from), text.rfind(needle, from))
                << needle << " from " << from;
        }
    }
}

TEST(StringUtils, BackwardSearchDoesNotClampItsStart) {
    char text[] = "abab";
    // The start may equal the length, 4, but 5 lies past the end and finds nothing, where rfind
    // would go back to the end.
    EXPECT_EQ(backwardSearch(text, 4, "ab", 2, 4), text + 2);
    EXPECT_EQ(backwardSearch(text, 4, "ab", 2, 5), nullptr);
    EXPECT_EQ(backwardSearch(text, "ab", std::string::npos), std::string::npos);
}

TEST(StringUtils, ValuesSurviveEscaping) {
    // Blanks other than a newline are stored raw between quotes. Newlines and backslashes are
    // escaped and need no quotes, while a quote needs both.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},          {"a=b#c", "a=b#c"},  {"a b", R"("a b")"},
        {"\t", "\"\t\""},  {"\r", "\"\r\""},    {"\v", "\"\v\""},
        {"\f", "\"\f\""},  {"a\nb", R"(a\nb)"}, {R"(a\n)", R"(a\\n)"},
        {"\"", R"("\"")"},
    };
    for (const auto &[value, stored] : cases) {
        EXPECT_EQ(escapeForValue(value), stored);
        EXPECT_EQ(unescapeForValue(stored), value);
    }
}

TEST(StringUtils, UnescapesOrRefusesHandWrittenValues) {
    // One pair of outer quotes is removed, and a single quote mark is no pair. An escaped quote is
    // accepted only inside such a pair. A backslash at the end or before an unknown letter refuses
    // the value. A null byte ends it, so the bad escape behind it does not matter.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"("")", ""},           {R"(")", R"(")"},
        {R"("a"b")", R"(a"b)"},  {R"("a)", R"("a)"},
        {"a\0\\t"s, "a"},        {R"(a\"b)", std::nullopt},
        {R"(a\)", std::nullopt}, {R"("a\")", std::nullopt},
        {R"(\t)", std::nullopt}, {"\\\0n"s, std::nullopt},
    };
    for (const auto &[stored, value] : cases) {
        EXPECT_EQ(unescapeForValue(stored), value) << stored;
    }
}

TEST(StringUtils, UnescapesValuesAsUnescapeDoesOnACopy) {
    // Does the same in two steps: it removes the outer quotes on a copy, then unescapes that in
    // place, telling unescape() whether there were quotes.
    const auto reference = [](std::string_view text) -> std::optional<std::string> {
        const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        std::string value(quoted ? text.substr(1, text.size() - 2) : text);
        return unescape(value, quoted) ? std::optional(value) : std::nullopt;
    };
    // Every text of up to six of these bytes.
    constexpr std::string_view alphabet("a\\\"n\0", 5);
    std::vector<std::string> texts{""};
    // The list grows while it is read, shorter texts first, until all 1 + 5 + ... + 5^6 = 19531
    // are in it. An index stays valid when push_back moves the elements; an iterator would not.
    for (std::size_t next = 0; next < texts.size(); ++next) {
        if (texts[next].size() < 6) {
            for (const char c : alphabet) {
                texts.push_back(texts[next] + c);
            }
        }
    }
    for (const auto &text : texts) {
        EXPECT_EQ(unescapeForValue(text), reference(text)) << text;
    }
}

} // namespace
} // namespace kemro::stringutils
