// Formatted text: UTF-8 checks, the committed string, normalising, splitting, copies and printing.

#include <kemro/core/text.h>

#include <kemro/testing/matchers.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using kemro::Text;
using kemro::TextFormatFlag;
using kemro::TextFormatFlags;
using kemro::test::Throws;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

using Segments = std::vector<std::pair<std::string, std::uint32_t>>;

// Builds formatted texts from lists of string and flag pairs, runs one operation and turns the
// result back into such a list to compare. The cursor is checked apart from the segments, because
// copying, normalising, splitting and appending each treat it differently. Flags are handled as
// raw integers, so a case can set any bits. The value here must equal the integer form of
// TextFormatFlag::NoCommit, which the test of invalid UTF-8 compares with it.
constexpr std::uint32_t noCommit = 0x20;

// Appends each pair as a segment of its own, empty strings too, which the cases for normalising
// and splitting need. The default cursor -1 is that of a new text.
Text makeText(const Segments &segments, int cursor = -1) {
    Text text;
    for (const auto &[string, flags] : segments) {
        text.append(string, TextFormatFlags(flags));
    }
    text.setCursor(cursor);
    return text;
}

// Reads the segments one by one and not the joined string, so a wrong split or merge shows even
// when the characters are right.
Segments segmentsOf(const Text &text) {
    Segments segments;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        segments.emplace_back(text.stringAt(i), text.formatAt(i).toInteger());
    }
    return segments;
}

std::string printed(const Text &text) {
    std::ostringstream out;
    out << text;
    return out.str();
}

TEST(Text, ANewTextHasNoSegmentAndNoCursor) {
    const Text text;
    EXPECT_EQ(text.size(), 0U);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.cursor(), -1);
    EXPECT_EQ(text.toString(), "");
    EXPECT_EQ(printed(text), "Text(, cursor=-1)");

    const Text fromEmpty("");
    // An empty string still makes a segment. empty() asks about segments, not characters, so it is
    // false here while the length is 0.
    EXPECT_EQ(fromEmpty.size(), 1U);
    EXPECT_FALSE(fromEmpty.empty());
    EXPECT_EQ(fromEmpty.textLength(), 0U);
}

TEST(Text, InvalidUtf8IsRefusedAndLeavesTheTextAsItWas) {
    // The two cases with a NUL give their length of 3, as a plain literal would end at the NUL and
    // pass as "a".
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"truncated sequence", "ok\xE2\x82"},
        {"lone continuation byte", "\x80"},
        {"overlong form", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"invalid byte after a NUL", std::string("a\0\xFF", 3)},
        {"NUL", std::string("a\0b", 3)},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        Text text("kept", TextFormatFlag::NoCommit);
        EXPECT_THAT([&] { text.append(bytes); },
                    Throws<std::invalid_argument>("Invalid utf8 string"));
        // The append must check before it changes anything: the old segment and its flags are
        // still there after the throw.
        EXPECT_THAT(segmentsOf(text), ElementsAre(std::pair("kept", noCommit)));
        EXPECT_THAT([&] { Text refused(bytes); },
                    Throws<std::invalid_argument>("Invalid utf8 string"));
    }
}

// Only the NoCommit bit keeps a segment out of the commit: 0x40 stays in, while 0x21, which has
// that bit and another, is left out. The length counts every segment, so it is 4 here though only
// 2 bytes are committed.
TEST(Text, CommitLeavesOutNoCommitSegmentsAndLengthCountsBytes) {
    const auto text = makeText({{"ab", noCommit}, {"x", 0}, {"y", 0x40}});
    EXPECT_EQ(text.toString(), "abxy");
    EXPECT_EQ(text.toStringForCommit(), "xy");
    EXPECT_EQ(text.textLength(), 4U);

    EXPECT_EQ(makeText({{"a", noCommit}, {"b", noCommit | 0x1}}).toStringForCommit(), "");
    EXPECT_EQ(Text("\xE2\x82\xAC").textLength(), 3U);
}

// Empty segments go first and do not keep their neighbours apart. In the mixed case "a" and "b"
// have equal flags and become "ab" although an empty NoCommit segment stood between them.
TEST(Text, NormalizeDropsEmptySegmentsAndMergesEqualNeighbours) {
    const std::vector<std::tuple<const char *, Segments, Segments>> cases = {
        {"mixed",
         {{"a", 0}, {"", noCommit}, {"b", 0}, {"x", noCommit}, {"", 0}, {"y", noCommit}},
         {{"ab", 0}, {"xy", noCommit}}},
        {"all empty", {{"", 0}, {"", noCommit}}, {}},
        {"no segment", {}, {}},
        {"flags leading", {{"x", noCommit}, {"a", 0}, {"b", 0}}, {{"x", noCommit}, {"ab", 0}}},
    };
    for (const auto &[name, source, expected] : cases) {
        SCOPED_TRACE(name);
        // Cursor 7 lies beyond these texts, so it also shows that normalising passes the cursor on
        // without limiting it.
        const auto text = makeText(source, 7);
        const auto normalized = text.normalize();
        EXPECT_THAT(segmentsOf(normalized), ElementsAreArray(expected));
        EXPECT_EQ(normalized.cursor(), 7);
        EXPECT_EQ(normalized.toString(), text.toString());
        EXPECT_THAT(segmentsOf(text), ElementsAreArray(source));
    }
}

// A line may be made of several segments, each keeping its flags: "a" and "b\nx" give "a", "b" on
// the first line and "x" on the second. A line with nothing on it holds one empty segment with
// flags 0, but a text without segments gives one line without any.
TEST(Text, SplitByLineStartsANewTextAtEveryNewline) {
    const std::vector<std::tuple<const char *, Segments, std::vector<Segments>>> cases = {
        {"no segment", {}, {{}}},
        {"one segment across two lines",
         {{"a\nb", noCommit}},
         {{{"a", noCommit}}, {{"b", noCommit}}}},
        {"segments joined on a line",
         {{"a", 0}, {"b\nx", noCommit}},
         {{{"a", 0}, {"b", noCommit}}, {{"x", noCommit}}}},
        {"trailing newline", {{"a\n", 0}}, {{{"a", 0}}, {{"", 0}}}},
        {"newline alone", {{"\n", 0}}, {{{"", 0}}, {{"", 0}}}},
        {"empty segments skipped", {{"", 0}, {"a", 0}, {"", 0}}, {{{"a", 0}}}},
    };
    for (const auto &[name, source, expected] : cases) {
        SCOPED_TRACE(name);
        const auto lines = makeText(source, 2).splitByLine();
        // Stops before the loop, which indexes both lists with the same counter.
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_THAT(segmentsOf(lines[i]), ElementsAreArray(expected[i])) << "line " << i;
            EXPECT_EQ(lines[i].cursor(), -1) << "line " << i;
        }
    }
}

TEST(Text, AppendingATextMovesItsSegmentsButNotItsCursor) {
    auto text = makeText({{"a", 0}}, 1);
    // The empty segment is carried over as it is; appending does not normalise. The cursor 5 of
    // the appended text is dropped.
    text.append(makeText({{"b", noCommit}, {"", 0}}, 5));
    EXPECT_THAT(segmentsOf(text),
                ElementsAre(std::pair("a", 0U), std::pair("b", noCommit), std::pair("", 0U)));
    EXPECT_EQ(text.cursor(), 1);

    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.cursor(), -1);
}

TEST(Text, CopiesAreDeepAndAMovedFromTextCanBeAssignedAgain) {
    auto original = makeText({{"a", noCommit}}, 3);
    auto copy = original;
    copy.append("b");
    copy.setCursor(0);
    EXPECT_THAT(segmentsOf(original), ElementsAre(std::pair("a", noCommit)));
    EXPECT_EQ(original.cursor(), 3);

    const auto &self = original;
    // Assigning a text to itself must not clear the segments before they are copied.
    original = self;
    EXPECT_THAT(segmentsOf(original), ElementsAre(std::pair("a", noCommit)));

    // Nothing is read from original between the move and the assignment that fills it again.
    auto moved = std::move(original);
    EXPECT_EQ(moved.cursor(), 3);
    original = copy;
    EXPECT_THAT(segmentsOf(original), ElementsAre(std::pair("a", noCommit), std::pair("b", 0U)));
    EXPECT_EQ(original.cursor(), 0);
}

TEST(Text, AnEmptyTextCopiedOverAFullOneEmptiesItAndDropsItsCursor) {
    const Text empty;
    auto text = makeText({{"a", 0}}, 1);
    text = empty;
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.cursor(), -1);

    // Setting the cursor of a copy must not reach the source, even when neither has a segment to
    // copy.
    Text copy(empty);
    copy.setCursor(2);
    EXPECT_EQ(copy.cursor(), 2);
    EXPECT_EQ(empty.cursor(), -1);
    EXPECT_EQ(printed(empty.normalize()), "Text(, cursor=-1)");
    // A text without segments can still have a cursor, and normalising keeps it.
    EXPECT_EQ(printed(copy.normalize()), "Text(, cursor=2)");
}

TEST(Text, PrintsEverySegmentWithItsFlagsAsASignedNumber) {
    EXPECT_EQ(printed(makeText({{"a", 0}, {"b", 32}})),
              "Text(<a, flag=0>, <b, flag=32>, cursor=-1)");
    // The flags are printed as a signed 32-bit number, so the top bit alone, 2147483648 unsigned,
    // comes out negative.
    EXPECT_EQ(printed(makeText({{"z", 0x80000000}}, 4)), "Text(<z, flag=-2147483648>, cursor=4)");
}

TEST(Text, ASegmentIndexOutOfRangeThrows) {
    const Text text("a");
    EXPECT_EQ(text.stringAt(0), "a");
    EXPECT_THROW(static_cast<void>(text.stringAt(1)), std::out_of_range);
    // An index below zero is refused like one past the end and not turned into a large unsigned
    // one.
    EXPECT_THROW(static_cast<void>(text.formatAt(-1)), std::out_of_range);
}

} // namespace
