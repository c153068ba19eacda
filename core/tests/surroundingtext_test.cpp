// Surrounding text: validity, deletion, cursor moves, copies and logging.

#include <kemro/core/surroundingtext.h>
#include <kemro/testing/logcapture.h>
#include <kemro/utils/log.h>
#include <kemro/utils/utf8.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>

namespace kemro {
namespace {

using namespace std::string_literals;

// Pins down SurroundingText through its public calls: a test builds an object with make, changes
// it, then compares validity, text, cursor, anchor and selection. A refused or discarded state
// goes through one shared check, so an invalid object has to look just like a new one. Tables
// drive setting, deletion and the test of a held reference, and the label of the case is streamed
// into its failures. Positions and sizes count characters, not bytes.
void expectEmptyAndInvalid(const SurroundingText &surrounding, const char *what) {
    EXPECT_FALSE(surrounding.isValid()) << what;
    EXPECT_EQ(surrounding.text(), "") << what;
    EXPECT_EQ(surrounding.cursor(), 0U) << what;
    EXPECT_EQ(surrounding.anchor(), 0U) << what;
    EXPECT_EQ(surrounding.selectedText(), "") << what;
}

// Does not check that setText took the values: a position past the end gives back an invalid
// object rather than a failure here.
SurroundingText make(const std::string &text, unsigned int cursor, unsigned int anchor) {
    SurroundingText surrounding;
    surrounding.setText(text, cursor, anchor);
    return surrounding;
}

TEST(SurroundingText, StartsInvalidAndEmpty) { expectEmptyAndInvalid(SurroundingText(), "new"); }

// The selection runs from the smaller position to the larger, whichever of the two is the cursor.
// In the mixed case cursor 1 and anchor 3 pick the second and third characters, which are 2 and 3
// bytes long.
TEST(SurroundingText, TakesOnlyValidTextWithPositionsWithinIt) {
    // The stray byte is joined to "b" in two steps because a hex escape takes in every hex digit
    // after it, and b is one. The NUL case has cursor 3, within its 3 bytes, so the refusal comes
    // from the NUL and not from the position.
    const struct {
        const char *what;
        std::string text;
        unsigned int cursor, anchor;
        const char *selected; // null: refused
    } cases[] = {
        {"whole text selected", "abc", 3, 0, "abc"},
        {"no selection", "abc", 1, 1, ""},
        {"empty text", "", 0, 0, ""},
        {"characters, not bytes", "x\u00e9\u20acz", 1, 3, "\u00e9\u20ac"},
        {"cursor past the end", "abc", 4, 0, nullptr},
        {"anchor past the end", "abc", 0, 4, nullptr},
        {"positions counted in bytes", "\u00e9\u00e9", 4, 0, nullptr},
        {"stray byte", "a\xFF"s + "b", 0, 0, nullptr},
        {"overlong form", "\xC0\xAF", 0, 0, nullptr},
        {"encoded surrogate", "\xED\xA0\x80", 0, 0, nullptr},
        {"cut short", "a\xE2\x82", 0, 0, nullptr},
        {"embedded NUL", "a\0b"s, 3, 0, nullptr},
    };
    for (const auto &c : cases) {
        // Refusing also discards what was there.
        auto surrounding = make("old", 1, 2);
        surrounding.setText(c.text, c.cursor, c.anchor);
        if (!c.selected) {
            expectEmptyAndInvalid(surrounding, c.what);
            continue;
        }
        EXPECT_TRUE(surrounding.isValid()) << c.what;
        EXPECT_EQ(surrounding.text(), c.text) << c.what;
        EXPECT_EQ(surrounding.cursor(), c.cursor) << c.what;
        EXPECT_EQ(surrounding.anchor(), c.anchor) << c.what;
        EXPECT_EQ(surrounding.selectedText(), c.selected) << c.what;
    }
}

// The range starts at cursor plus offset, and both positions end up at that start. With cursor 3,
// offset -1 and size 2 the start is 2, "cd" goes, and cursor and anchor are 2. A size of 0 still
// moves them: offset 2 takes the cursor from 3 to 5.
TEST(SurroundingText, DeletionMirrorsTheClientAndEmptiesOnARangeOutsideTheText) {
    // In the wrapping case the start is 4, and 4 + UINT_MAX comes to 3 in unsigned arithmetic,
    // which would look like an end within the text. The two extreme offsets do the same job for
    // the start.
    const struct {
        const char *what;
        std::string text;
        unsigned int cursor;
        int offset;
        unsigned int size;
        const char *left;
        unsigned int cursorAfter;
    } cases[] = {
        {"around the cursor", "abcdef", 3, -1, 2, "abef", 2},
        {"up to the end", "abcdef", 3, 0, 3, "abc", 3},
        {"from the start", "abcdef", 3, -3, 1, "bcdef", 0},
        {"nothing", "abcdef", 3, 2, 0, "abcdef", 5},
        {"characters, not bytes", "\u00e9\u20acz", 0, 0, 2, "z", 0},
        {"before the start", "abcdef", 3, -4, 1, "", 0},
        {"past the end", "abcdef", 3, 0, 4, "", 0},
        {"a size that wraps", "abcdef", 3, 1, UINT_MAX, "", 0},
        {"the lowest offset", "abcdef", 3, INT_MIN, 1, "", 0},
        {"the highest offset", "abcdef", 3, INT_MAX, 0, "", 0},
    };
    for (const auto &c : cases) {
        auto surrounding = make(c.text, c.cursor, 1);
        surrounding.deleteText(c.offset, c.size);
        // A range outside the text leaves a valid empty text, unlike a bad setText or setCursor,
        // which leave an invalid object.
        EXPECT_TRUE(surrounding.isValid()) << c.what;
        EXPECT_EQ(surrounding.text(), c.left) << c.what;
        EXPECT_EQ(surrounding.cursor(), c.cursorAfter) << c.what;
        EXPECT_EQ(surrounding.anchor(), c.cursorAfter) << c.what;
        // The length follows the edit: the cursor reaches the new end and no further.
        const auto length = static_cast<unsigned int>(kemro_utf8_strlen(c.left));
        surrounding.setCursor(length, 0);
        EXPECT_TRUE(surrounding.isValid()) << c.what;
        // Has to come last, as it invalidates the object.
        surrounding.setCursor(length + 1, 0);
        EXPECT_FALSE(surrounding.isValid()) << c.what;
    }
}

// The text is 3 characters in 4 bytes, so 3 is its end, and 4, the length in bytes, is already
// past it.
TEST(SurroundingText, CursorMovesOnlyWithinTheTextAndNeverRevalidates) {
    auto surrounding = make("ab\u00e9", 1, 1);
    surrounding.setCursor(3, 0);
    EXPECT_TRUE(surrounding.isValid());
    EXPECT_EQ(surrounding.selectedText(), "ab\u00e9");
    surrounding.setCursor(4, 0);
    expectEmptyAndInvalid(surrounding, "cursor past the end");

    // Position 0 fits an empty text, yet an object once invalid stays so.
    surrounding.setCursor(0, 0);
    expectEmptyAndInvalid(surrounding, "positions stored while invalid");
    surrounding.deleteText(0, 0);
    expectEmptyAndInvalid(surrounding, "deletion while invalid");
    surrounding.setCursor(0, 1);
    expectEmptyAndInvalid(surrounding, "anchor past the end of nothing");
}

TEST(SurroundingText, CopiesAreDeepAndAMovedFromObjectTakesAnAssignment) {
    auto original = make("abc", 1, 2);
    auto copy = original;
    copy.deleteText(0, 1);
    EXPECT_EQ(original.text(), "abc");

    // A moved-from object is held to more than the language asks: it must read as a new one.
    auto moved = std::move(original);
    expectEmptyAndInvalid(original, "moved from");
    original = copy;
    EXPECT_EQ(original.text(), "ac");
    EXPECT_EQ(moved.selectedText(), "b");
    // Covers both assignments into a moved-from object: original takes "abc" back by move, which
    // empties moved, and moved then takes a copy.
    original = std::move(moved);
    moved = original;
    EXPECT_EQ(moved.text(), "abc");
}

TEST(SurroundingText, ANewCopyAssignedOverAValidOneInvalidatesIt) {
    auto surrounding = make("abc", 1, 2);
    const SurroundingText fresh;
    surrounding = fresh;
    expectEmptyAndInvalid(surrounding, "assigned");
    expectEmptyAndInvalid(SurroundingText(fresh), "copied");
    // If the assignment had made the two share state, this text would show up in fresh below.
    surrounding.setText("xy", 2, 0);
    EXPECT_EQ(surrounding.selectedText(), "xy");
    expectEmptyAndInvalid(fresh, "source");
}

TEST(SurroundingText, TheTextTakenBeforeAChangeReadsTheNewText) {
    const struct {
        const char *what;
        bool fresh;
        std::function<void(SurroundingText &)> change;
        const char *text;
    } cases[] = {
        {"set on a new object", true, [](auto &s) { s.setText("xy", 1, 1); }, "xy"},
        {"set again", false, [](auto &s) { s.setText("xy", 1, 1); }, "xy"},
        {"deletion", false, [](auto &s) { s.deleteText(0, 1); }, "ac"},
        {"cursor past the end", false, [](auto &s) { s.setCursor(4, 0); }, ""},
        {"invalidation", false, [](auto &s) { s.invalidate(); }, ""},
        {"copy assigned to a new object", true, [](auto &s) { s = make("xy", 0, 0); }, "xy"},
        {"moved into a new object", true,
         [](auto &s) {
             auto source = make("xy", 0, 0);
             s = std::move(source);
         },
         "xy"},
    };
    for (const auto &c : cases) {
        auto surrounding = c.fresh ? SurroundingText() : make("abc", 1, 1);
        const SurroundingText other;
        const auto &held = surrounding.text();
        // Even a new object needs a string of its own. One static empty string shared by all new
        // objects would have the same address here and could not follow a later change.
        EXPECT_NE(&held, &other.text()) << c.what;
        c.change(surrounding);
        // Changes, assignments included, must write into the same string, or a reference taken
        // earlier would dangle or read the old text.
        EXPECT_EQ(&held, &surrounding.text()) << c.what;
        EXPECT_EQ(held, c.text) << c.what;
    }
}

TEST(SurroundingText, LogsTextAndPositions) {
    const test::LogCapture log;
    // make takes the cursor first while the log prints the anchor first; the unequal values 2 and
    // 1 would show a swap.
    KEMRO_LOG(Info) << make("ab", 2, 1);
    EXPECT_EQ(log.messages(), "SurroundingText(text=ab,anchor=1,cursor=2)");
}

} // namespace
} // namespace kemro
