// The candidate list that only shows texts.

#include <kemro/core/candidatelist.h>

#include <stdexcept>
#include <utility>

namespace kemro {

class DisplayOnlyCandidateListPrivate {
public:
    void checkIndex(int index) const {
        if (index < 0 || index >= std::ssize(candidates)) {
            throw std::invalid_argument("DisplayOnlyCandidateList: invalid index");
        }
    }

    const Text emptyText;
    int cursorIndex = -1;
    CandidateLayoutHint layoutHint = CandidateLayoutHint::Vertical;
    std::vector<std::shared_ptr<CandidateWord>> candidates;
};

DisplayOnlyCandidateList::DisplayOnlyCandidateList()
    : d_(std::make_unique<DisplayOnlyCandidateListPrivate>()) {}

DisplayOnlyCandidateList::~DisplayOnlyCandidateList() = default;

void DisplayOnlyCandidateList::setContent(std::vector<std::string> content) {
    std::vector<Text> texts;
    texts.reserve(content.size());
    for (auto &string : content) {
        texts.emplace_back(std::move(string));
    }
    setContent(std::move(texts));
}

void DisplayOnlyCandidateList::setContent(std::vector<Text> content) {
    d_->candidates.reserve(d_->candidates.size() + content.size());
    for (auto &text : content) {
        d_->candidates.push_back(std::make_shared<DisplayOnlyCandidateWord>(std::move(text)));
    }
}

void DisplayOnlyCandidateList::setLayoutHint(CandidateLayoutHint hint) { d_->layoutHint = hint; }

void DisplayOnlyCandidateList::setCursorIndex(int index) {
    if (index < 0) {
        d_->cursorIndex = -1;
        return;
    }
    d_->checkIndex(index);
    d_->cursorIndex = index;
}

const Text &DisplayOnlyCandidateList::label(int index) const {
    d_->checkIndex(index);
    return d_->emptyText;
}

const CandidateWord &DisplayOnlyCandidateList::candidate(int index) const {
    d_->checkIndex(index);
    return *d_->candidates[index];
}

int DisplayOnlyCandidateList::size() const { return static_cast<int>(d_->candidates.size()); }
int DisplayOnlyCandidateList::cursorIndex() const { return d_->cursorIndex; }
CandidateLayoutHint DisplayOnlyCandidateList::layoutHint() const { return d_->layoutHint; }

} // namespace kemro
