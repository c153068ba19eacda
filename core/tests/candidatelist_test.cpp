// The display-only candidate list, candidate words and candidate actions.

#include <kemro/core/candidatelist.h>

#include <kemro/testing/matchers.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kemro {
namespace {

using test::Throws;
using testing::ElementsAre;

// Drives the display-only list, its words and the action records through their public calls alone.
// The list tests fill a list with setContent() and read it back through candidateTexts(), so order
// and count are compared together. The word tests use segments(), which keeps the pieces of a Text
// apart where toString() would join them. Calls expected to fail run inside lambdas, so that the
// matcher can check the exception's type and message. Each test builds its own objects and depends
// on no other.
std::vector<std::string> segments(const Text &text) {
    std::vector<std::string> result;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        result.push_back(text.stringAt(i));
    }
    return result;
}

std::vector<std::string> candidateTexts(const CandidateList &list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.size(); ++i) {
        result.push_back(list.candidate(i).text().toString());
    }
    return result;
}

TEST(DisplayOnlyCandidateList, NewListIsEmptyAndOffersNoFacet) {
    const DisplayOnlyCandidateList list;
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(list.empty());
    // -1 stands for no highlighted candidate.
    EXPECT_EQ(list.cursorIndex(), -1);
    EXPECT_EQ(list.layoutHint(), CandidateLayoutHint::Vertical);
    // A facet the list does not support is answered with null, so callers must test the pointer
    // before using it.
    EXPECT_EQ(list.toBulk(), nullptr);
    EXPECT_EQ(list.toModifiable(), nullptr);
    EXPECT_EQ(list.toPageable(), nullptr);
    EXPECT_EQ(list.toCursorMovable(), nullptr);
    EXPECT_EQ(list.toBulkCursor(), nullptr);
    EXPECT_EQ(list.toCursorModifiable(), nullptr);
    EXPECT_EQ(list.toActionable(), nullptr);
    const auto *invalid = "DisplayOnlyCandidateList: invalid index";
    // Valid indices run from 0 to size() - 1, so an empty list refuses even 0.
    EXPECT_THAT([&] { list.label(0); }, Throws<std::invalid_argument>(invalid));
    EXPECT_THAT([&] { list.candidate(0); }, Throws<std::invalid_argument>(invalid));
}

TEST(DisplayOnlyCandidateList, ContentIsAppended) {
    DisplayOnlyCandidateList list;
    list.setContent(std::vector<Text>{Text("a"), Text("b")});
    // The second call goes through the string overload and adds behind the first: "c" lands at
    // index 2 and "d" at 3.
    list.setContent(std::vector<std::string>{"c", "d"});
    EXPECT_THAT(candidateTexts(list), ElementsAre("a", "b", "c", "d"));
    // setContent() gives no labels, yet a valid index answers an empty text instead of throwing.
    EXPECT_TRUE(list.label(3).empty());
    EXPECT_THAT([&] { list.candidate(4); },
                Throws<std::invalid_argument>("DisplayOnlyCandidateList: invalid index"));
}

TEST(DisplayOnlyCandidateList, InvalidStringAddsNothing) {
    DisplayOnlyCandidateList list;
    EXPECT_THAT(
        [&] {
            // The second string is a three-byte sequence cut off after two bytes. The valid "ok"
            // in front of it must not stay behind, so the size remains 0.
            list.setContent(std::vector<std::string>{"ok", "\xe4\xbd"});
        },
        Throws<std::invalid_argument>("Invalid utf8 string"));
    EXPECT_EQ(list.size(), 0);
}

TEST(DisplayOnlyCandidateList, CursorIndex) {
    DisplayOnlyCandidateList list;
    list.setContent(std::vector<std::string>{"a", "b"});
    list.setCursorIndex(1);
    // 2 equals size() and is refused; the cursor set before stays at 1.
    EXPECT_THAT([&] { list.setCursorIndex(2); },
                Throws<std::invalid_argument>("DisplayOnlyCandidateList: invalid index"));
    EXPECT_EQ(list.cursorIndex(), 1);
    // A negative index clears the highlight rather than throwing, and -5 reads back as -1.
    list.setCursorIndex(-5);
    EXPECT_EQ(list.cursorIndex(), -1);
}

TEST(CandidateWord, TextWithComment) {
    DisplayOnlyCandidateWord word(Text("word"));
    // Without a comment the separator is neither added nor checked: a lone 0xff is never valid
    // UTF-8, yet it passes here.
    EXPECT_THAT(segments(word.textWithComment("\xff")), ElementsAre("word"));

    // The comment has two pieces, which must stay separate behind the separator: one word, one
    // separator and two comment pieces make four segments.
    Text comment("c1");
    comment.append("c2");
    word.setComment(comment);
    EXPECT_THAT(segments(word.textWithComment(" ")), ElementsAre("word", " ", "c1", "c2"));
    EXPECT_THAT([&] { word.textWithComment("\xff"); },
                Throws<std::invalid_argument>("Invalid utf8 string"));
}

TEST(CandidateWord, CustomLabelAndPlaceHolder) {
    DisplayOnlyCandidateWord word(Text("word"));
    EXPECT_FALSE(word.hasCustomLabel());
    EXPECT_FALSE(word.isPlaceHolder());
    word.setCustomLabel(Text("x"));
    EXPECT_TRUE(word.hasCustomLabel());
    EXPECT_EQ(word.customLabel().toString(), "x");
    word.resetCustomLabel();
    EXPECT_FALSE(word.hasCustomLabel());
    EXPECT_TRUE(word.customLabel().empty());
    word.setPlaceHolder(true);
    EXPECT_TRUE(word.isPlaceHolder());
    // The call has to cope with a null context, as nothing else is passed here.
    word.select(nullptr);
}

TEST(CandidateAction, CopiesAreDeepAndMovesHandOver) {
    CandidateAction action;
    EXPECT_EQ(action.id(), 0);
    EXPECT_FALSE(action.isSeparator() || action.isCheckable() || action.isChecked());
    action.setId(7);
    action.setText("Forget");
    action.setIcon("edit-delete");
    action.setCheckable(true);
    action.setChecked(true);

    // The copy must hold its own state, so the changes to it below may not show in the source.
    CandidateAction copy = action;
    copy.setText("Other");
    copy.setChecked(false);
    EXPECT_EQ(copy.id(), 7);
    EXPECT_EQ(copy.icon(), "edit-delete");
    EXPECT_TRUE(copy.isCheckable());
    EXPECT_EQ(action.text(), "Forget");
    EXPECT_TRUE(action.isChecked());

    // From here on, action is not read until it has been assigned again.
    CandidateAction moved = std::move(action);
    EXPECT_EQ(moved.text(), "Forget");
    action = copy; // A moved-from action takes new state.
    EXPECT_EQ(action.text(), "Other");
    action = std::move(moved);
    EXPECT_EQ(action.text(), "Forget");
}

} // namespace
} // namespace kemro
