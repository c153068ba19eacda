// The input panel: its texts, candidate list and callbacks, held in the panel itself.

#include <kemro/core/inputpanel.h>

#include <kemro/core/candidatelist.h>

#include <utility>

namespace kemro {

InputPanel::InputPanel(InputContext *) {}

InputPanel::~InputPanel() = default;

const Text &InputPanel::auxDown() const { return auxDown_; }
void InputPanel::setAuxDown(const Text &text) { auxDown_ = text; }
const Text &InputPanel::auxUp() const { return auxUp_; }
void InputPanel::setAuxUp(const Text &text) { auxUp_ = text; }
const Text &InputPanel::preedit() const { return preedit_; }
void InputPanel::setPreedit(const Text &text) { preedit_ = text; }
const Text &InputPanel::clientPreedit() const { return clientPreedit_; }

void InputPanel::setClientPreedit(const Text &text) {
    clientPreedit_ = text.normalize();
    if (clientPreedit_.empty()) {
        clientPreedit_.setCursor(0);
    }
}

std::shared_ptr<CandidateList> InputPanel::candidateList() const { return candidateList_; }

void InputPanel::setCandidateList(std::unique_ptr<CandidateList> candidateList) {
    candidateList_ = std::move(candidateList);
}

const InputPanel::Callback &InputPanel::customInputPanelCallback() const {
    return customInputPanelCallback_;
}

void InputPanel::setCustomInputPanelCallback(Callback callback) {
    customInputPanelCallback_ = std::move(callback);
}

const InputPanel::Callback &InputPanel::customVirtualKeyboardCallback() const {
    return customVirtualKeyboardCallback_;
}

void InputPanel::setCustomVirtualKeyboardCallback(Callback callback) {
    customVirtualKeyboardCallback_ = std::move(callback);
}

bool InputPanel::transient() const { return transient_; }
void InputPanel::setTransient(bool transient) { transient_ = transient; }

void InputPanel::reset() {
    preedit_.clear();
    clientPreedit_.clear();
    clientPreedit_.setCursor(0);
    candidateList_.reset();
    auxUp_.clear();
    auxDown_.clear();
    customInputPanelCallback_ = nullptr;
    customVirtualKeyboardCallback_ = nullptr;
    transient_ = false;
}

bool InputPanel::empty() const {
    return preedit_.empty() && clientPreedit_.empty() && auxUp_.empty() && auxDown_.empty() &&
           (!candidateList_ || candidateList_->size() == 0);
}

} // namespace kemro
