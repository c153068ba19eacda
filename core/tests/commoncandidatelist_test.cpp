// The common candidate list: pages, the cursor, editing, bad arguments, labels and actions.

#include <kemro/core/commoncandidatelist.h>

#include <kemro/testing/matchers.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace kemro {
namespace {

using test::Throws;
using testing::ElementsAre;

/// Records its own destruction, so that tests can see the order in which words go.
class Word : public CandidateWord {
public:
    // The trace is not owned and must outlive the word, because the destructor writes to it. With
    // the default null nothing is recorded.
    Word(std::string text, std::vector<std::string> *trace = nullptr)
        : CandidateWord(Text(text)), trace_(trace) {}
    // The base class is still whole while this body runs, so text() can be read here.
    ~Word() override {
        if (trace_) {
            trace_->push_back(text().toString());
        }
    }
    void select(InputContext * /*inputContext*/) const override {}

private:
    std::vector<std::string> *trace_;
};

/// Words named by their original global index.
void fill(CommonCandidateList &list, int count, const std::set<int> &placeHolders = {}) {
    // Names start at 0 on each call, so text and index agree only if the list was empty before.
    // With count 3 the words are "0", "1" and "2".
    for (int i = 0; i < count; ++i) {
        auto word = std::make_unique<Word>(std::to_string(i));
        // The flag is set before the insertion, since the list takes over the pointer and word is
        // empty afterwards.
        word->setPlaceHolder(placeHolders.contains(i));
        // Inserting at totalSize() appends.
        list.insert(list.totalSize(), std::move(word));
    }
}

// Reads by global index, so it covers all pages whatever the current page is; candidate() would
// reach the current page only.
std::vector<std::string> allTexts(const CommonCandidateList &list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.totalSize(); ++i) {
        result.push_back(list.candidateFromAll(i).text().toString());
    }
    return result;
}

// Covers the current page only, as label() takes a position in the page and size() is that page's
// length.
std::vector<std::string> labelTexts(const CommonCandidateList &list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.size(); ++i) {
        result.push_back(list.label(i).toString());
    }
    return result;
}

TEST(CommonCandidateList, NewListIsEmpty) {
    CommonCandidateList list;
    EXPECT_EQ(list.pageSize(), 5);
    EXPECT_EQ(list.currentPage(), 0);
    EXPECT_EQ(list.globalCursorIndex(), -1);
    EXPECT_EQ(list.cursorIndex(), -1);
    EXPECT_EQ(list.layoutHint(), CandidateLayoutHint::NotSet);
    // An empty list has no pages rather than one empty page. That is why setPage(0) throws below
    // although currentPage() answers 0.
    EXPECT_EQ(list.totalPages(), 0);
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.hasPrev());
    EXPECT_FALSE(list.hasNext());
    EXPECT_THAT([&] { list.setPage(0); }, Throws<std::invalid_argument>("invalid page"));
    // Unlike setPage(), the relative moves do nothing on an empty list instead of throwing.
    list.prev();
    list.next();
    list.prevCandidate();
    list.nextCandidate();
    EXPECT_EQ(list.globalCursorIndex(), -1);
    EXPECT_FALSE(list.usedNextBefore());
}

TEST(CommonCandidateList, PublishesItsFacets) {
    CommonCandidateList list;
    fill(list, 12);
    // These facets are the list itself, so a change made through one is seen through the others.
    EXPECT_EQ(list.toPageable(), &list);
    EXPECT_EQ(list.toBulk(), &list);
    EXPECT_EQ(list.toModifiable(), &list);
    EXPECT_EQ(list.toCursorMovable(), &list);
    // Actions are not built in; this facet stays null until setActionableImpl() supplies an
    // object.
    EXPECT_EQ(list.toActionable(), nullptr);

    // Both cursor facets write the same cursor. The bulk one takes a global index, the modifiable
    // one an index in the current page; on page 0 the two agree, so 3 reads back as global 3.
    list.toBulkCursor()->setGlobalCursorIndex(7);
    EXPECT_EQ(list.toBulkCursor()->globalCursorIndex(), 7);
    list.toCursorModifiable()->setCursorIndex(3);
    EXPECT_EQ(list.globalCursorIndex(), 3);
}

TEST(CommonCandidateList, Pages) {
    CommonCandidateList list;
    fill(list, 12);
    // Twelve words at five a page give two full pages and a last one with two, so the count is
    // rounded up to 3.
    EXPECT_EQ(list.totalPages(), 3);
    struct Case {
        int size;
        bool hasPrev, hasNext;
        const char *first;
    };
    const Case pages[] = {{5, false, true, "0"}, {5, true, true, "5"}, {2, true, false, "10"}};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        list.setPage(page);
        EXPECT_EQ(list.size(), pages[page].size);
        EXPECT_EQ(list.hasPrev(), pages[page].hasPrev);
        EXPECT_EQ(list.hasNext(), pages[page].hasNext);
        EXPECT_EQ(list.candidate(0).text().toString(), pages[page].first);
    }

    list.setGlobalCursorIndex(11);
    // A new page size goes back to page 0, here from page 2, but leaves the global cursor at 11,
    // which is then off the current page. Twelve words at three a page give four pages.
    list.setPageSize(3);
    EXPECT_EQ(list.currentPage(), 0);
    EXPECT_EQ(list.globalCursorIndex(), 11);
    EXPECT_EQ(list.totalPages(), 4);
}

TEST(CommonCandidateList, HugePageSizeHoldsEverythingOnOnePage) {
    CommonCandidateList list;
    fill(list, 3);
    // The page count must not be rounded up by adding pageSize - 1 to the total, as 3 plus nearly
    // the largest int would overflow. The end of the page must not be computed past the int range
    // either.
    list.setPageSize(std::numeric_limits<int>::max());
    EXPECT_EQ(list.totalPages(), 1);
    EXPECT_EQ(list.size(), 3);
    EXPECT_FALSE(list.hasNext());
}

TEST(CommonCandidateList, NextAndPrevStopAtTheEnds) {
    CommonCandidateList list;
    fill(list, 12);
    list.prev();
    EXPECT_EQ(list.currentPage(), 0);
    list.next();
    list.next();
    EXPECT_EQ(list.currentPage(), 2);
    // The flag tells that next() has turned a page. Going back with prev() does not clear it, as
    // the check after the three prev() calls shows.
    EXPECT_TRUE(list.usedNextBefore());
    // Paging does not wrap round: on the last page next() changes nothing.
    list.next();
    EXPECT_EQ(list.currentPage(), 2);
    list.prev();
    list.prev();
    list.prev();
    EXPECT_EQ(list.currentPage(), 0);
    EXPECT_TRUE(list.usedNextBefore());

    CommonCandidateList onePage;
    fill(onePage, 3);
    // With a single page there is nothing to turn, so the call does not count as a use of next().
    onePage.next();
    EXPECT_FALSE(onePage.usedNextBefore());
}

TEST(CommonCandidateList, CursorAfterPaging) {
    struct Case {
        const char *name;
        CursorPositionAfterPaging policy;
        // The cursor values are global indices, while expectedIndexInPage counts from the start of
        // toPage and is -1 when the cursor lies elsewhere.
        int cursor, fromPage, toPage;
        int expectedCursor, expectedIndexInPage;
    };
    using enum CursorPositionAfterPaging;
    // Cursor 9 is index 4 of page 1. Page 2 holds only 10 and 11, so KeepIndexInPage is cut back
    // to index 1, global 11, while FirstOfPage gives 10. Cursor 7 is index 2 and becomes global 2
    // on page 0. The policy applies only when the cursor was on the page being left and the page
    // really changes: cursor 3 stays at 3 when going from page 1 to 2.
    const Case cases[] = {
        {"keep index, shorter last page", KeepIndexInPage, 9, 1, 2, 11, 1},
        {"keep index, full page", KeepIndexInPage, 7, 1, 0, 2, 2},
        {"first of last page", FirstOfPage, 9, 1, 2, 10, 0},
        {"first of first page", FirstOfPage, 9, 1, 0, 0, 0},
        {"keep cursor", KeepCursor, 9, 1, 2, 9, -1},
        {"cursor not on the old page", FirstOfPage, 3, 1, 2, 3, -1},
        {"no cursor", KeepIndexInPage, -1, 0, 2, -1, -1},
        {"same page", FirstOfPage, 9, 1, 1, 9, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommonCandidateList list;
        fill(list, 12);
        // The first setPage() runs while there is no cursor, so it cannot move one. The cursor and
        // policy follow, which leaves the second setPage() as the only step under test.
        list.setPage(c.fromPage);
        list.setGlobalCursorIndex(c.cursor);
        list.setCursorPositionAfterPaging(c.policy);
        list.setPage(c.toPage);
        EXPECT_EQ(list.currentPage(), c.toPage);
        EXPECT_EQ(list.globalCursorIndex(), c.expectedCursor);
        EXPECT_EQ(list.cursorIndex(), c.expectedIndexInPage);
    }
}

TEST(CommonCandidateList, CursorMovement) {
    struct Case {
        const char *name;
        std::set<int> placeHolders;
        // includeUnselected makes "nothing highlighted" a stop between the last candidate and the
        // first. keepInSamePage makes the ends of the current page the turning points instead of
        // the ends of the list.
        bool includeUnselected, keepInSamePage, forward;
        int cursor, page;
        int expectedCursor, expectedPage;
        // Only the rows with a lone candidate give a count; the others use twelve words on three
        // pages.
        int count = 12;
    };
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // A plain step from 4 goes to 5 and turns to page 1, and 11 wraps to 0. With the unselected
    // stop, 11 goes to -1 instead, and the next step takes the first of the current page, 10 on
    // page 2. A cursor off the current page counts as none, so 2 seen from page 1 leads to 5.
    // Placeholders are passed over: with 5 as one, 4 goes to 6. If no candidate can be selected,
    // cursor and page stay as they are.
    const Case cases[] = {
        {"forward within a page", {}, false, false, true, 1, 0, 2, 0},
        {"forward onto the next page", {}, false, false, true, 4, 0, 5, 1},
        {"forward wraps to the first", {}, false, false, true, 11, 2, 0, 0},
        {"backward wraps to the last", {}, false, false, false, 0, 0, 11, 2},
        {"forward from none", {}, false, false, true, -1, 1, 5, 1},
        {"backward from none", {}, false, false, false, -1, 1, 9, 1},
        {"forward from another page", {}, false, false, true, 2, 1, 5, 1},
        {"unselected after the last", {}, true, false, true, 11, 2, -1, 2},
        {"unselected before the first", {}, true, false, false, 0, 0, -1, 0},
        {"unselected, then the page's first", {}, true, false, true, -1, 2, 10, 2},
        {"same page wraps forward", {}, false, true, true, 9, 1, 5, 1},
        {"same page wraps backward", {}, false, true, false, 5, 1, 9, 1},
        {"same page, unselected", {}, true, true, true, 9, 1, -1, 1},
        {"skips placeholders forward", {1, 2}, false, false, true, 0, 0, 3, 0},
        {"skips placeholders backward", {1, 2}, false, false, false, 3, 0, 0, 0},
        {"skips a placeholder across pages", {5}, false, false, true, 4, 0, 6, 1},
        {"skips placeholders when wrapping", {0, 1}, false, false, true, 11, 2, 2, 0},
        {"skips a placeholder from none", {10}, false, false, true, -1, 2, 11, 2},
        {"only placeholders ahead, unselected", {10, 11}, true, false, true, 9, 1, -1, 2},
        {"all placeholders", all, false, false, true, 3, 0, 3, 0},
        {"all placeholders, nothing highlighted", all, true, false, true, -1, 0, -1, 0},
        {"all placeholders, cursor elsewhere", all, false, false, false, 7, 0, 7, 0},
        {"page of placeholders", {5, 6, 7, 8, 9}, false, true, true, -1, 1, -1, 1},
        {"a lone candidate forward", {}, false, false, true, 0, 0, 0, 0, 1},
        {"a lone candidate backward", {}, false, false, false, 0, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommonCandidateList list;
        fill(list, c.count, c.placeHolders);
        list.setCursorIncludeUnselected(c.includeUnselected);
        list.setCursorKeepInSamePage(c.keepInSamePage);
        // Setting the global cursor does not turn the page, so the two can be made to disagree, as
        // the row with cursor 2 on page 1 needs.
        list.setPage(c.page);
        list.setGlobalCursorIndex(c.cursor);
        // The move changes the cursor and, where the target lies on another page, the current page
        // too.
        c.forward ? list.nextCandidate() : list.prevCandidate();
        EXPECT_EQ(list.globalCursorIndex(), c.expectedCursor);
        EXPECT_EQ(list.currentPage(), c.expectedPage);
    }
}

TEST(CommonCandidateList, EditingKeepsCursorAndPageConsistent) {
    struct Case {
        const char *name;
        int count, page, cursor;
        // Takes the filled list and makes one change; the page and cursor are set before it and
        // compared after it.
        std::function<void(CommonCandidateList &)> edit;
        std::vector<std::string> texts;
        int expectedPage, expectedCursor;
    };
    const auto word = [](const char *text) { return std::make_unique<Word>(text); };
    // The cursor is a position and does not follow its word: inserting "x" at 0 leaves cursor 1,
    // which then points at "0" instead of "1". Only a cursor that has fallen past the end is
    // reset, and it goes to 0, not to the new last word. A page that no longer exists is left too:
    // six words on two pages become five on one, so page 1 becomes 0. For move() the second index
    // is where the word ends up, so move(0, 3) puts "0" at index 3.
    const Case cases[] = {
        {"insert appends",
         3,
         0,
         1,
         [&](auto &l) { l.insert(3, word("x")); },
         {"0", "1", "2", "x"},
         0,
         1},
        {"insert keeps the cursor's position",
         3,
         0,
         1,
         [&](auto &l) { l.insert(0, word("x")); },
         {"x", "0", "1", "2"},
         0,
         1},
        {"remove the highlighted last", 3, 0, 2, [](auto &l) { l.remove(2); }, {"0", "1"}, 0, 0},
        {"remove the only one of the last page",
         6,
         1,
         5,
         [](auto &l) { l.remove(5); },
         {"0", "1", "2", "3", "4"},
         0,
         0},
        {"remove the last candidate", 1, 0, -1, [](auto &l) { l.remove(0); }, {}, 0, -1},
        {"remove in front", 4, 0, 1, [](auto &l) { l.remove(0); }, {"1", "2", "3"}, 0, 1},
        {"replace", 3, 0, 1, [&](auto &l) { l.replace(1, word("x")); }, {"0", "x", "2"}, 0, 1},
        {"move forward", 5, 0, 0, [](auto &l) { l.move(0, 3); }, {"1", "2", "3", "0", "4"}, 0, 0},
        {"move backward", 5, 0, 0, [](auto &l) { l.move(3, 0); }, {"3", "0", "1", "2", "4"}, 0, 0},
        {"move in place", 3, 0, 2, [](auto &l) { l.move(1, 1); }, {"0", "1", "2"}, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommonCandidateList list;
        fill(list, c.count);
        list.setPage(c.page);
        list.setGlobalCursorIndex(c.cursor);
        c.edit(list);
        EXPECT_EQ(allTexts(list), c.texts);
        EXPECT_EQ(list.currentPage(), c.expectedPage);
        EXPECT_EQ(list.globalCursorIndex(), c.expectedCursor);
    }
}

TEST(CommonCandidateList, RefillAfterClear) {
    CommonCandidateList list;
    fill(list, 12);
    list.setPage(2);
    list.setGlobalCursorIndex(11);
    // Only the words go. Page 2 and cursor 11 are kept, so they may lie outside whatever is filled
    // in next.
    list.clear();
    EXPECT_EQ(list.totalSize(), 0);
    EXPECT_EQ(list.currentPage(), 2);
    fill(list, 3);
    // Page 2 starts at index 10, beyond the three new words, so the size is below zero. Until the
    // page is corrected, no index is valid and code must not take size() for a count.
    EXPECT_LT(list.size(), 0);
    const auto *invalid = "CommonCandidateList: invalid index";
    EXPECT_THAT([&] { list.candidate(0); }, Throws<std::invalid_argument>(invalid));
    EXPECT_THAT([&] { list.label(0); }, Throws<std::invalid_argument>(invalid));
    // With no candidates on the current page the move does nothing, so the outdated cursor stays.
    list.nextCandidate();
    EXPECT_EQ(list.globalCursorIndex(), 11);

    // Code that clears and refills a list has to call this before using pages or cursor again.
    // Three words fit on one page, so page 2 becomes 0, and cursor 11, past the end, becomes 0.
    list.fixAfterUpdate();
    EXPECT_EQ(list.currentPage(), 0);
    EXPECT_EQ(list.globalCursorIndex(), 0);
    EXPECT_EQ(list.size(), 3);
}

/// Everything that a failed call must leave as it was.
struct Snapshot {
    // The words are compared by their texts in global order, so a lost, added or moved word shows.
    // Labels and cursor options are not covered.
    std::vector<std::string> texts;
    int page, cursor, pageSize;
    // The defaulted operator compares every member, so a field added here is checked without
    // further code.
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const CommonCandidateList &list) {
    return {allTexts(list), list.currentPage(), list.globalCursorIndex(), list.pageSize()};
}

TEST(CommonCandidateList, InvalidArgumentsChangeNothing) {
    struct Case {
        const char *name;
        std::function<void(CommonCandidateList &)> call;
        const char *message;
    };
    // The two messages tell which range was checked: the current page, or the whole list.
    constexpr auto invalidIndex = "CommonCandidateList: invalid index";
    constexpr auto invalidGlobal = "CommonCandidateList: invalid global index";
    // Makes a new word for each call, since insert() and replace() take ownership of it.
    const auto word = [] { return std::make_unique<Word>("x"); };
    // Twelve candidates on page 2, which holds two, with the cursor on 11.
    const Case cases[] = {
        {"page size 0", [](auto &l) { l.setPageSize(0); },
         "CommonCandidateList: invalid page size"},
        {"page size -1", [](auto &l) { l.setPageSize(-1); },
         "CommonCandidateList: invalid page size"},
        {"page -1", [](auto &l) { l.setPage(-1); }, "invalid page"},
        {"page past the end", [](auto &l) { l.setPage(3); }, "invalid page"},
        {"candidate -1", [](auto &l) { l.candidate(-1); }, invalidIndex},
        {"candidate past the page", [](auto &l) { l.candidate(2); }, invalidIndex},
        {"label -1", [](auto &l) { l.label(-1); }, invalidIndex},
        {"label past the page", [](auto &l) { l.label(2); }, invalidIndex},
        {"cursor -1 in page", [](auto &l) { l.setCursorIndex(-1); }, invalidIndex},
        {"cursor past the page", [](auto &l) { l.setCursorIndex(2); }, invalidIndex},
        {"global candidate -1", [](auto &l) { l.candidateFromAll(-1); }, invalidGlobal},
        {"global candidate past the end", [](auto &l) { l.candidateFromAll(12); }, invalidGlobal},
        {"global cursor past the end", [](auto &l) { l.setGlobalCursorIndex(12); }, invalidGlobal},
        {"insert -1", [&](auto &l) { l.insert(-1, word()); }, invalidGlobal},
        {"insert past the end", [&](auto &l) { l.insert(13, word()); }, invalidGlobal},
        {"remove -1", [](auto &l) { l.remove(-1); }, invalidGlobal},
        {"remove past the end", [](auto &l) { l.remove(12); }, invalidGlobal},
        {"replace past the end", [&](auto &l) { l.replace(12, word()); }, invalidGlobal},
        {"move from past the end", [](auto &l) { l.move(12, 0); }, invalidGlobal},
        {"move to past the end", [](auto &l) { l.move(0, 12); }, invalidGlobal},
        {"move to -1", [](auto &l) { l.move(0, -1); }, invalidGlobal},
    };
    // The page holds two words, so index 2 is the first bad one in it. In the whole list 12 is the
    // first bad index, except for insert(), which accepts 12 to append and refuses only from 13. A
    // cursor of -1 is refused by setCursorIndex(), whereas the global cursor uses -1 for no
    // highlight.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommonCandidateList list;
        fill(list, 12);
        list.setPage(2);
        list.setGlobalCursorIndex(11);
        // Taken after page and cursor are set, so the comparison covers a list in mid-use rather
        // than its defaults. Each row has its own list, so one failure cannot upset the next.
        const auto before = snapshot(list);
        EXPECT_THAT([&] { c.call(list); }, Throws<std::invalid_argument>(c.message));
        EXPECT_EQ(snapshot(list), before);
    }
}

TEST(CommonCandidateList, LabelBeyondTheLabelsOfALongPage) {
    CommonCandidateList list;
    fill(list, 12);
    // Makes the page longer than the ten labels that a list starts with.
    list.setPageSize(12);
    EXPECT_TRUE(list.label(9).empty());
    // Index 10 is on the page of twelve but has no label, hence a message of its own, different
    // from the one for an index off the page.
    EXPECT_THAT([&] { list.label(10); },
                Throws<std::invalid_argument>("CommonCandidateList: invalid label idx"));
}

TEST(CommonCandidateList, LabelsFromSelectionKeys) {
    CommonCandidateList list;
    fill(list, 10);
    list.setPageSize(10);
    EXPECT_EQ(labelTexts(list), std::vector<std::string>(10));

    // The states are listed in another order than they appear in the label, which is fixed as C,
    // A, S, M.
    const KeyStates all{KeyState::Super, KeyState::Shift, KeyState::Alt, KeyState::Ctrl};
    list.setSelectionKey({Key(KemroKey_1), Key(KemroKey_2, KeyState::Ctrl),
                          Key(KemroKey_F1, KeyState::Shift), Key(), Key(KemroKey_a, all)});
    // The key's name may be translated, so the expected text is built from the same call rather
    // than written out.
    const auto f1 = Key::keySymToString(KemroKey_F1, KeyStringFormat::Translated);
    // An empty Key in the list gives an empty label, as do the five positions for which no key was
    // given.
    EXPECT_THAT(labelTexts(list), ElementsAre("1. ", "C-2. ", "S-" + f1 + ". ", "", "C-A-S-M-a. ",
                                              "", "", "", "", ""));
    // The modifier prefix, the key name and the ending form a single piece of text.
    EXPECT_EQ(list.label(1).size(), 1u);
    // Labels belong to positions, not to candidates.
    list.setPageSize(5);
    // With five a page, position 1 of page 1 is global candidate 6, yet it has the label of the
    // second key.
    list.setPage(1);
    EXPECT_EQ(list.label(1).toString(), "C-2. ");
}

TEST(CommonCandidateList, SetLabels) {
    CommonCandidateList list;
    fill(list, 12);
    list.setPageSize(12);
    list.setLabels({"a", "b"});
    EXPECT_EQ(list.label(1).toString(), "b");
    // Only two labels were given, but the following positions answer an empty text instead of
    // throwing.
    EXPECT_TRUE(list.label(2).empty());

    EXPECT_THAT(
        [&] {
            // The second string is the lead byte of a two-byte sequence with nothing after it.
            list.setLabels({"x", "\xc3"});
        },
        Throws<std::invalid_argument>("Invalid utf8 string"));
    // A failed call does not bring back the old labels: "x" has replaced "a", and nothing exists
    // from index 1 on, so label(1) throws although that position is on the page.
    EXPECT_EQ(list.label(0).toString(), "x");
    EXPECT_THAT([&] { list.label(1); },
                Throws<std::invalid_argument>("CommonCandidateList: invalid label idx"));
}

// Offers actions for every candidate and writes triggers and its own destruction into one trace,
// so their order relative to the words can be compared. The trace is not owned and, unlike in
// Word, may not be null.
class Actions : public ActionableCandidateList {
public:
    explicit Actions(std::vector<std::string> *trace) : trace_(trace) {}
    ~Actions() override { trace_->push_back("actions"); }

    bool hasAction(const CandidateWord & /*candidate*/) const override { return true; }
    std::vector<CandidateAction>
    candidateActions(const CandidateWord & /*candidate*/) const override {
        return {};
    }
    void triggerAction(const CandidateWord &candidate, int /*id*/) override {
        trace_->push_back("trigger " + candidate.text().toString());
    }

private:
    std::vector<std::string> *trace_;
};

TEST(CommonCandidateList, ActionsGoFirstThenCandidatesLastFirst) {
    // Declared outside the block, so that it still exists when the list is destroyed and the words
    // and actions write to it.
    std::vector<std::string> trace;
    {
        CommonCandidateList list;
        for (const auto *text : {"a", "b", "c"}) {
            list.insert(list.totalSize(), std::make_unique<Word>(text, &trace));
        }
        list.setActionableImpl(std::make_unique<Actions>(&trace));
        ASSERT_NE(list.toActionable(), nullptr);
        // The facet is called directly with a candidate of the list; index 1 is "b", which is what
        // the trace shows first.
        list.toActionable()->triggerAction(list.candidate(1), 0);
    }
    // The actions are destroyed while all words still exist, and the words then go from the back
    // to the front.
    EXPECT_THAT(trace, ElementsAre("trigger b", "actions", "c", "b", "a"));
}

TEST(CommonCandidateList, ReplacingActionsDestroysTheOldOnes) {
    // Must be declared before the list: locals are destroyed in reverse order, and the words write
    // here when they go.
    std::vector<std::string> trace;
    CommonCandidateList list;
    list.setActionableImpl(std::make_unique<Actions>(&trace));
    // Null is accepted: it destroys the current actions at once and makes the facet null again.
    list.setActionableImpl(nullptr);
    EXPECT_EQ(list.toActionable(), nullptr);
    EXPECT_THAT(trace, ElementsAre("actions"));

    for (const auto *text : {"a", "b"}) {
        list.insert(list.totalSize(), std::make_unique<Word>(text, &trace));
    }
    list.clear();
    // Checked while the list is alive, so the entries come from clear() itself, which also
    // destroys the last word first.
    EXPECT_THAT(trace, ElementsAre("actions", "b", "a"));
}

} // namespace
} // namespace kemro
