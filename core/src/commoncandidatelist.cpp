// The common candidate list: pages, the cursor, labels from selection keys, and editing.

#include <kemro/core/commoncandidatelist.h>

#include <kemro/utils/utf8.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace kemro {

namespace {

constexpr int minimumLabelCount = 10;

struct ModifierPrefix {
    KeyState state;
    const char *prefix;
};

constexpr std::array modifierPrefixes{
    ModifierPrefix{KeyState::Ctrl, "C-"},
    ModifierPrefix{KeyState::Alt, "A-"},
    ModifierPrefix{KeyState::Shift, "S-"},
    ModifierPrefix{KeyState::Super, "M-"},
};

std::string keyToLabel(const Key &key) {
    if (key.sym() == KemroKey_None) {
        return {};
    }
    std::string label;
    for (const auto &[state, prefix] : modifierPrefixes) {
        if (key.states().test(state)) {
            label += prefix;
        }
    }
    if (const auto unicode = Key::keySymToUnicode(key.sym())) {
        label += utf8::UCS4ToUTF8(unicode);
    } else {
        label += Key::keySymToString(key.sym(), KeyStringFormat::Translated);
    }
    label += ". ";
    return label;
}

[[noreturn]] void throwInvalidIndex() {
    throw std::invalid_argument("CommonCandidateList: invalid index");
}

[[noreturn]] void throwInvalidGlobalIndex() {
    throw std::invalid_argument("CommonCandidateList: invalid global index");
}

template <typename T>
class QPtrHolder {
public:
    explicit QPtrHolder(T *q) : q_ptr(q) {}

protected:
    T *const q_ptr;
};

/// Implements one facet of a list by forwarding to the list itself.
template <typename List, typename Interface>
class CandidateListInterfaceAdapter : public QPtrHolder<List>, public Interface {
public:
    using QPtrHolder<List>::QPtrHolder;

protected:
    ~CandidateListInterfaceAdapter() = default;
};

class BulkCursorAdaptorForCommonCandidateList final
    : public CandidateListInterfaceAdapter<CommonCandidateList, BulkCursorCandidateList> {
public:
    using CandidateListInterfaceAdapter::CandidateListInterfaceAdapter;

    int globalCursorIndex() const override { return q_ptr->globalCursorIndex(); }
    void setGlobalCursorIndex(int index) override { q_ptr->setGlobalCursorIndex(index); }
};

class CursorModifiableAdaptorForCommonCandidateList final
    : public CandidateListInterfaceAdapter<CommonCandidateList, CursorModifiableCandidateList> {
public:
    using CandidateListInterfaceAdapter::CandidateListInterfaceAdapter;

    void setCursorIndex(int index) override { q_ptr->setCursorIndex(index); }
};

} // namespace

class CommonCandidateListPrivate {
public:
    explicit CommonCandidateListPrivate(CommonCandidateList *q)
        : bulkCursor(q), cursorModifiable(q) {}

    ~CommonCandidateListPrivate() {
        // The actions may refer to the candidates, and the candidates go last first.
        actionableImpl.reset();
        destroyCandidates();
    }

    int totalSize() const { return static_cast<int>(candidateWord.size()); }
    // Without the rounding addition, which overflows for a page size near the largest int.
    int totalPages() const {
        return totalSize() / pageSize + (totalSize() % pageSize != 0 ? 1 : 0);
    }
    int pageBegin() const { return currentPage * pageSize; }
    int size() const { return std::min(pageSize, totalSize() - pageBegin()); }
    bool isOnCurrentPage(int globalIndex) const {
        return globalIndex >= 0 && globalIndex / pageSize == currentPage;
    }
    int cursorIndexInPage() const {
        return isOnCurrentPage(cursorIndex) ? cursorIndex % pageSize : -1;
    }

    void checkIndex(int index) const {
        if (index < 0 || index >= size()) {
            throwInvalidIndex();
        }
    }
    void checkGlobalIndex(int index) const {
        if (index < 0 || index >= totalSize()) {
            throwInvalidGlobalIndex();
        }
    }

    void destroyCandidates() {
        while (!candidateWord.empty()) {
            candidateWord.pop_back();
        }
    }

    void padLabels() {
        if (std::ssize(labels) < minimumLabelCount) {
            labels.resize(minimumLabelCount);
        }
    }

    void placeCursorAfterPaging(int indexInOldPage) {
        switch (cursorPositionAfterPaging) {
        case CursorPositionAfterPaging::KeepIndexInPage:
            cursorIndex = pageBegin() + std::min(indexInOldPage, size() - 1);
            break;
        case CursorPositionAfterPaging::FirstOfPage:
            cursorIndex = pageBegin();
            break;
        case CursorPositionAfterPaging::KeepCursor:
            break;
        }
    }

    /// One step of cursor movement, before placeholders are considered.
    void stepCursor(bool forward) {
        if (cursorIndexInPage() < 0) {
            cursorIndex = forward ? pageBegin() : pageBegin() + size() - 1;
            return;
        }
        const int begin = cursorKeepInSamePage ? pageBegin() : 0;
        const int end = cursorKeepInSamePage ? pageBegin() + size() : totalSize();
        const int candidate = cursorIndex + (forward ? 1 : -1);
        if (candidate >= begin && candidate < end) {
            cursorIndex = candidate;
        } else if (cursorIncludeUnselected) {
            cursorIndex = -1;
        } else {
            cursorIndex = forward ? begin : end - 1;
        }
        if (!cursorKeepInSamePage && cursorIndex >= 0) {
            // The cursor has already left the old page, so the paging policy has nothing to do.
            currentPage = cursorIndex / pageSize;
        }
    }

    void moveCursor(bool forward) {
        if (totalSize() <= 0 || size() <= 0) {
            return;
        }
        const int startCursor = cursorIndex;
        const int startPage = currentPage;
        // After its first step the walk goes round one fixed range, so the only values that it
        // can come back to are where it started and where its first step led.
        int firstStep = -1;
        while (true) {
            stepCursor(forward);
            if (cursorIndex == startCursor || (firstStep >= 0 && cursorIndex == firstStep)) {
                cursorIndex = startCursor;
                currentPage = startPage;
                return;
            }
            if (cursorIndex < 0 || !candidateWord[cursorIndex]->isPlaceHolder()) {
                return;
            }
            if (firstStep < 0) {
                firstStep = cursorIndex;
            }
        }
    }

    BulkCursorAdaptorForCommonCandidateList bulkCursor;
    CursorModifiableAdaptorForCommonCandidateList cursorModifiable;
    bool usedNextBefore = false;
    int cursorIndex = -1;
    int currentPage = 0;
    int pageSize = 5;
    std::vector<Text> labels;
    std::vector<std::unique_ptr<CandidateWord>> candidateWord;
    CandidateLayoutHint layoutHint = CandidateLayoutHint::NotSet;
    bool cursorIncludeUnselected = false;
    bool cursorKeepInSamePage = false;
    CursorPositionAfterPaging cursorPositionAfterPaging = CursorPositionAfterPaging::KeepCursor;
    std::unique_ptr<ActionableCandidateList> actionableImpl;
};

CommonCandidateList::CommonCandidateList()
    : d_(std::make_unique<CommonCandidateListPrivate>(this)) {
    setPageable(this);
    setBulk(this);
    setModifiable(this);
    setCursorMovable(this);
    setBulkCursor(&d_->bulkCursor);
    setCursorModifiable(&d_->cursorModifiable);
    setLabels({});
}

CommonCandidateList::~CommonCandidateList() = default;

void CommonCandidateList::setLabels(const std::vector<std::string> &labels) {
    d_->labels.clear();
    for (const auto &label : labels) {
        d_->labels.emplace_back(label);
    }
    d_->padLabels();
}

void CommonCandidateList::setSelectionKey(const KeyList &keys) {
    d_->labels.clear();
    for (const auto &key : keys) {
        d_->labels.emplace_back(keyToLabel(key));
    }
    d_->padLabels();
}

const Text &CommonCandidateList::label(int index) const {
    d_->checkIndex(index);
    if (index >= std::ssize(d_->labels)) {
        throw std::invalid_argument("CommonCandidateList: invalid label idx");
    }
    return d_->labels[index];
}

void CommonCandidateList::setPageSize(int size) {
    if (size <= 0) {
        throw std::invalid_argument("CommonCandidateList: invalid page size");
    }
    d_->pageSize = size;
    d_->currentPage = 0;
}

int CommonCandidateList::pageSize() const { return d_->pageSize; }
int CommonCandidateList::size() const { return d_->size(); }
int CommonCandidateList::totalSize() const { return d_->totalSize(); }
int CommonCandidateList::totalPages() const { return d_->totalPages(); }
int CommonCandidateList::currentPage() const { return d_->currentPage; }
bool CommonCandidateList::hasPrev() const { return d_->currentPage > 0; }
bool CommonCandidateList::hasNext() const { return d_->currentPage + 1 < d_->totalPages(); }
bool CommonCandidateList::usedNextBefore() const { return d_->usedNextBefore; }

void CommonCandidateList::prev() {
    if (hasPrev()) {
        setPage(d_->currentPage - 1);
    }
}

void CommonCandidateList::next() {
    if (hasNext()) {
        setPage(d_->currentPage + 1);
        d_->usedNextBefore = true;
    }
}

void CommonCandidateList::setPage(int page) {
    if (page < 0 || page >= d_->totalPages()) {
        throw std::invalid_argument("invalid page");
    }
    if (page == d_->currentPage) {
        return;
    }
    const int indexInOldPage = d_->cursorIndexInPage();
    d_->currentPage = page;
    if (indexInOldPage >= 0) {
        d_->placeCursorAfterPaging(indexInOldPage);
    }
}

const CandidateWord &CommonCandidateList::candidate(int index) const {
    d_->checkIndex(index);
    return *d_->candidateWord[d_->pageBegin() + index];
}

const CandidateWord &CommonCandidateList::candidateFromAll(int index) const {
    d_->checkGlobalIndex(index);
    return *d_->candidateWord[index];
}

int CommonCandidateList::cursorIndex() const { return d_->cursorIndexInPage(); }
int CommonCandidateList::globalCursorIndex() const { return d_->cursorIndex; }

CandidateLayoutHint CommonCandidateList::layoutHint() const { return d_->layoutHint; }
void CommonCandidateList::setLayoutHint(CandidateLayoutHint hint) { d_->layoutHint = hint; }

void CommonCandidateList::setGlobalCursorIndex(int index) {
    if (index < 0) {
        d_->cursorIndex = -1;
        return;
    }
    d_->checkGlobalIndex(index);
    d_->cursorIndex = index;
}

void CommonCandidateList::setCursorIndex(int index) {
    d_->checkIndex(index);
    d_->cursorIndex = d_->pageBegin() + index;
}

void CommonCandidateList::prevCandidate() { d_->moveCursor(false); }
void CommonCandidateList::nextCandidate() { d_->moveCursor(true); }

void CommonCandidateList::setCursorIncludeUnselected(bool include) {
    d_->cursorIncludeUnselected = include;
}

void CommonCandidateList::setCursorKeepInSamePage(bool keep) { d_->cursorKeepInSamePage = keep; }

void CommonCandidateList::setCursorPositionAfterPaging(CursorPositionAfterPaging position) {
    d_->cursorPositionAfterPaging = position;
}

void CommonCandidateList::insert(int index, std::unique_ptr<CandidateWord> word) {
    if (index != d_->totalSize()) {
        d_->checkGlobalIndex(index);
    }
    d_->candidateWord.insert(d_->candidateWord.begin() + index, std::move(word));
}

void CommonCandidateList::remove(int index) {
    d_->checkGlobalIndex(index);
    d_->candidateWord.erase(d_->candidateWord.begin() + index);
    fixAfterUpdate();
}

void CommonCandidateList::replace(int index, std::unique_ptr<CandidateWord> word) {
    d_->checkGlobalIndex(index);
    d_->candidateWord[index] = std::move(word);
}

void CommonCandidateList::move(int from, int to) {
    d_->checkGlobalIndex(from);
    d_->checkGlobalIndex(to);
    const auto begin = d_->candidateWord.begin();
    if (from < to) {
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    } else {
        std::rotate(begin + to, begin + from, begin + from + 1);
    }
}

void CommonCandidateList::clear() { d_->destroyCandidates(); }

void CommonCandidateList::fixAfterUpdate() {
    const int totalPages = d_->totalPages();
    if (d_->currentPage >= totalPages && d_->currentPage > 0) {
        d_->currentPage = std::max(totalPages - 1, 0);
    }
    if (d_->cursorIndex >= 0 && d_->cursorIndex >= d_->totalSize()) {
        d_->cursorIndex = 0;
    }
}

void CommonCandidateList::setActionableImpl(std::unique_ptr<ActionableCandidateList> actionable) {
    d_->actionableImpl = std::move(actionable);
    setActionable(d_->actionableImpl.get());
}

} // namespace kemro
