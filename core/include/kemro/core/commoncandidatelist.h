// CommonCandidateList, the paged and editable candidate list that engines normally build.
#pragma once

#include <kemro/core/candidatelist.h>
#include <kemro/utils/key.h>

#include <memory>
#include <string>
#include <vector>

namespace kemro {

/// What turning a page does to a cursor that was on the old page.
enum class CursorPositionAfterPaging : int {
    /// Same index within the page, or the new page's last candidate when it is shorter.
    KeepIndexInPage = 0,
    KeepCursor = 1,
    FirstOfPage = 2,
};

class CommonCandidateListPrivate;

/// The paged, editable candidate list that engines normally build. Editing takes indices over
/// the whole list; the base interface counts within the current page. Every failure throws
/// `std::invalid_argument` before anything changes, except `setLabels`.
class KEMRO_EXPORT CommonCandidateList : public CandidateList,
                                         public PageableCandidateList,
                                         public ModifiableCandidateList,
                                         public CursorMovableCandidateList {
public:
    CommonCandidateList();
    ~CommonCandidateList() override;

    /// One label per position within a page, padded with empty labels to ten. Invalid UTF-8
    /// throws and leaves only the labels made before it.
    void setLabels(const std::vector<std::string> &labels);
    /// Labels such as "C-1. " for the keys that select each position, padded as `setLabels`.
    void setSelectionKey(const KeyList &keys);

    /// Returns to the first page; the cursor stays.
    void setPageSize(int size);
    int pageSize() const;

    /// The highlighted candidate as an index over the whole list; -1 for none.
    int globalCursorIndex() const;
    /// A negative index highlights nothing. The page stays.
    void setGlobalCursorIndex(int index);
    void setCursorIndex(int index);

    /// Cursor movement goes through the state without highlight at either end instead of
    /// wrapping.
    void setCursorIncludeUnselected(bool include);
    /// Cursor movement wraps within the current page instead of turning pages.
    void setCursorKeepInSamePage(bool keep);
    void setCursorPositionAfterPaging(CursorPositionAfterPaging position);

    void setLayoutHint(CandidateLayoutHint hint);

    /// Destroys every candidate; page, cursor, labels and settings stay, so that a refilled list
    /// calls `fixAfterUpdate` or sets them itself.
    void clear();
    /// Brings page and cursor back inside the candidates.
    void fixAfterUpdate();

    /// Publishes `actionable` as the actionable facet; null withdraws it.
    void setActionableImpl(std::unique_ptr<ActionableCandidateList> actionable);

    // CandidateList
    const Text &label(int index) const override;
    const CandidateWord &candidate(int index) const override;
    int size() const override;
    int cursorIndex() const override;
    CandidateLayoutHint layoutHint() const override;

    // PageableCandidateList
    bool hasPrev() const override;
    bool hasNext() const override;
    void prev() override;
    void next() override;
    bool usedNextBefore() const override;
    int totalPages() const override;
    int currentPage() const override;
    void setPage(int page) override;

    // ModifiableCandidateList
    const CandidateWord &candidateFromAll(int index) const override;
    int totalSize() const override;
    void insert(int index, std::unique_ptr<CandidateWord> word) override;
    void remove(int index) override;
    void replace(int index, std::unique_ptr<CandidateWord> word) override;
    void move(int from, int to) override;

    // CursorMovableCandidateList: skip placeholders; a walk that finds nothing else to
    // highlight changes nothing.
    void prevCandidate() override;
    void nextCandidate() override;

private:
    std::unique_ptr<CommonCandidateListPrivate> d_;
};

} // namespace kemro
