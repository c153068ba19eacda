// The base of every list and its facet table. Words, actions and the display-only list live in
// candidatelist_word.cpp, candidatelist_action.cpp and candidatelist_displayonly.cpp.

#include <kemro/core/candidatelist.h>

namespace kemro {

class CandidateListPrivate {
public:
    BulkCandidateList *bulk = nullptr;
    ModifiableCandidateList *modifiable = nullptr;
    PageableCandidateList *pageable = nullptr;
    CursorMovableCandidateList *cursorMovable = nullptr;
    BulkCursorCandidateList *bulkCursor = nullptr;
    CursorModifiableCandidateList *cursorModifiable = nullptr;
    ActionableCandidateList *actionable = nullptr;
};

// Out of line, so that the type information used in type tests across libraries is unique.
ActionableCandidateList::~ActionableCandidateList() = default;

CandidateList::CandidateList() : d_(std::make_unique<CandidateListPrivate>()) {}

CandidateList::~CandidateList() = default;

bool CandidateList::empty() const { return size() == 0; }

BulkCandidateList *CandidateList::toBulk() const { return d_->bulk; }
ModifiableCandidateList *CandidateList::toModifiable() const { return d_->modifiable; }
PageableCandidateList *CandidateList::toPageable() const { return d_->pageable; }
CursorMovableCandidateList *CandidateList::toCursorMovable() const { return d_->cursorMovable; }
BulkCursorCandidateList *CandidateList::toBulkCursor() const { return d_->bulkCursor; }
CursorModifiableCandidateList *CandidateList::toCursorModifiable() const {
    return d_->cursorModifiable;
}
ActionableCandidateList *CandidateList::toActionable() const { return d_->actionable; }

void CandidateList::setBulk(BulkCandidateList *list) { d_->bulk = list; }
void CandidateList::setModifiable(ModifiableCandidateList *list) { d_->modifiable = list; }
void CandidateList::setPageable(PageableCandidateList *list) { d_->pageable = list; }
void CandidateList::setCursorMovable(CursorMovableCandidateList *list) { d_->cursorMovable = list; }
void CandidateList::setBulkCursor(BulkCursorCandidateList *list) { d_->bulkCursor = list; }
void CandidateList::setCursorModifiable(CursorModifiableCandidateList *list) {
    d_->cursorModifiable = list;
}
void CandidateList::setActionable(ActionableCandidateList *list) { d_->actionable = list; }

} // namespace kemro
