// Candidate words: their text, comment, label and placeholder flag.

#include <kemro/core/candidatelist.h>

#include <utility>

namespace kemro {

class CandidateWordPrivate {
public:
    explicit CandidateWordPrivate(Text text) : text(std::move(text)) {}

    Text text;
    bool placeHolder = false;
    Text customLabel;
    bool hasCustomLabel = false;
    Text comment;
};

CandidateWord::CandidateWord(Text text)
    : d_(std::make_unique<CandidateWordPrivate>(std::move(text))) {}

CandidateWord::~CandidateWord() = default;

const Text &CandidateWord::text() const { return d_->text; }
void CandidateWord::setText(Text text) { d_->text = std::move(text); }
const Text &CandidateWord::comment() const { return d_->comment; }
void CandidateWord::setComment(Text comment) { d_->comment = std::move(comment); }

Text CandidateWord::textWithComment(std::string separator) const {
    Text result = d_->text;
    if (!d_->comment.empty()) {
        result.append(std::move(separator));
        result.append(d_->comment);
    }
    return result;
}

bool CandidateWord::isPlaceHolder() const { return d_->placeHolder; }
void CandidateWord::setPlaceHolder(bool placeHolder) { d_->placeHolder = placeHolder; }

bool CandidateWord::hasCustomLabel() const { return d_->hasCustomLabel; }
const Text &CandidateWord::customLabel() const { return d_->customLabel; }

void CandidateWord::setCustomLabel(Text label) {
    d_->customLabel = std::move(label);
    d_->hasCustomLabel = true;
}

void CandidateWord::resetCustomLabel() {
    d_->customLabel = Text();
    d_->hasCustomLabel = false;
}

DisplayOnlyCandidateWord::DisplayOnlyCandidateWord(Text text) : CandidateWord(std::move(text)) {}

DisplayOnlyCandidateWord::~DisplayOnlyCandidateWord() = default;

void DisplayOnlyCandidateWord::select(InputContext * /*inputContext*/) const {}

} // namespace kemro
