// The actions that a candidate list offers on its candidates.

#include <kemro/core/candidatelist.h>

#include <utility>

namespace kemro {

class CandidateActionPrivate {
public:
    int id = 0;
    std::string text;
    bool separator = false;
    std::string icon;
    bool checkable = false;
    bool checked = false;
};

CandidateAction::CandidateAction() : d_(std::make_unique<CandidateActionPrivate>()) {}

CandidateAction::~CandidateAction() = default;

CandidateAction::CandidateAction(const CandidateAction &other)
    : d_(std::make_unique<CandidateActionPrivate>(*other.d_)) {}

CandidateAction::CandidateAction(CandidateAction &&other) noexcept = default;

CandidateAction &CandidateAction::operator=(const CandidateAction &other) {
    if (this != &other) {
        // A moved-from action has no state to assign into.
        d_ = std::make_unique<CandidateActionPrivate>(*other.d_);
    }
    return *this;
}

CandidateAction &CandidateAction::operator=(CandidateAction &&other) noexcept = default;

int CandidateAction::id() const { return d_->id; }
void CandidateAction::setId(int id) { d_->id = id; }
const std::string &CandidateAction::text() const { return d_->text; }
void CandidateAction::setText(std::string text) { d_->text = std::move(text); }
bool CandidateAction::isSeparator() const { return d_->separator; }
void CandidateAction::setSeparator(bool separator) { d_->separator = separator; }
const std::string &CandidateAction::icon() const { return d_->icon; }
void CandidateAction::setIcon(std::string icon) { d_->icon = std::move(icon); }
bool CandidateAction::isCheckable() const { return d_->checkable; }
void CandidateAction::setCheckable(bool checkable) { d_->checkable = checkable; }
bool CandidateAction::isChecked() const { return d_->checked; }
void CandidateAction::setChecked(bool checked) { d_->checked = checked; }

} // namespace kemro
