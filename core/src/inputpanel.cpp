// The input panel: its texts, candidate list and callbacks.

#include <kemro/core/inputpanel.h>

#include <kemro/core/candidatelist.h>

#include <utility>

namespace kemro {

class InputPanelPrivate {
public:
    explicit InputPanelPrivate(InputContext *owner) : inputContext(owner) {}

    Text auxDown;
    Text auxUp;
    Text preedit;
    Text clientPreedit;
    std::shared_ptr<CandidateList> candidateList;
    /// The context that owns the panel.
    InputContext *inputContext;
    InputPanel::Callback customInputPanelCallback;
    InputPanel::Callback customVirtualKeyboardCallback;
    bool transient = false;
};

// Made once, here: the getters hand out references into it, which follow every change.
InputPanel::InputPanel(InputContext *owner) : d_(std::make_unique<InputPanelPrivate>(owner)) {}

InputPanel::~InputPanel() = default;

const Text &InputPanel::auxDown() const { return d_->auxDown; }
void InputPanel::setAuxDown(const Text &text) { d_->auxDown = text; }
const Text &InputPanel::auxUp() const { return d_->auxUp; }
void InputPanel::setAuxUp(const Text &text) { d_->auxUp = text; }
const Text &InputPanel::preedit() const { return d_->preedit; }
void InputPanel::setPreedit(const Text &text) { d_->preedit = text; }
const Text &InputPanel::clientPreedit() const { return d_->clientPreedit; }

void InputPanel::setClientPreedit(const Text &text) {
    d_->clientPreedit = text.normalize();
    if (d_->clientPreedit.empty()) {
        d_->clientPreedit.setCursor(0);
    }
}

std::shared_ptr<CandidateList> InputPanel::candidateList() const { return d_->candidateList; }

void InputPanel::setCandidateList(std::unique_ptr<CandidateList> candidateList) {
    d_->candidateList = std::move(candidateList);
}

const InputPanel::Callback &InputPanel::customInputPanelCallback() const {
    return d_->customInputPanelCallback;
}

void InputPanel::setCustomInputPanelCallback(Callback callback) {
    d_->customInputPanelCallback = std::move(callback);
}

const InputPanel::Callback &InputPanel::customVirtualKeyboardCallback() const {
    return d_->customVirtualKeyboardCallback;
}

void InputPanel::setCustomVirtualKeyboardCallback(Callback callback) {
    d_->customVirtualKeyboardCallback = std::move(callback);
}

bool InputPanel::transient() const { return d_->transient; }
void InputPanel::setTransient(bool transient) { d_->transient = transient; }

void InputPanel::reset() {
    d_->preedit.clear();
    d_->clientPreedit.clear();
    d_->clientPreedit.setCursor(0);
    d_->candidateList.reset();
    d_->auxUp.clear();
    d_->auxDown.clear();
    d_->customInputPanelCallback = nullptr;
    d_->customVirtualKeyboardCallback = nullptr;
    d_->transient = false;
}

bool InputPanel::empty() const {
    return d_->preedit.empty() && d_->clientPreedit.empty() && d_->auxUp.empty() &&
           d_->auxDown.empty() && (!d_->candidateList || d_->candidateList->size() == 0);
}

} // namespace kemro
