#include <kemro/core/inputpanel.h>

#include <kemro/core/candidatelist.h>
#include <kemro/internal/lazyprivate.h>

#include <utility>

namespace kemro {

class InputPanelPrivate {
public:
    Text auxDown;
    Text auxUp;
    Text preedit;
    Text clientPreedit;
    std::shared_ptr<CandidateList> candidateList;
    InputPanel::Callback customInputPanelCallback;
    InputPanel::Callback customVirtualKeyboardCallback;
    bool transient = false;
};

// Most contexts never show a panel: its private part is made on the first change.

InputPanel::InputPanel(InputContext *) {}

InputPanel::~InputPanel() = default;

const Text &InputPanel::auxDown() const { return lazyState(d_.get()).auxDown; }
void InputPanel::setAuxDown(const Text &text) { lazyMade(d_).auxDown = text; }
const Text &InputPanel::auxUp() const { return lazyState(d_.get()).auxUp; }
void InputPanel::setAuxUp(const Text &text) { lazyMade(d_).auxUp = text; }
const Text &InputPanel::preedit() const { return lazyState(d_.get()).preedit; }
void InputPanel::setPreedit(const Text &text) { lazyMade(d_).preedit = text; }
const Text &InputPanel::clientPreedit() const { return lazyState(d_.get()).clientPreedit; }

void InputPanel::setClientPreedit(const Text &text) {
    auto &clientPreedit = lazyMade(d_).clientPreedit;
    clientPreedit = text.normalize();
    if (clientPreedit.empty()) {
        clientPreedit.setCursor(0);
    }
}

std::shared_ptr<CandidateList> InputPanel::candidateList() const {
    return lazyState(d_.get()).candidateList;
}

void InputPanel::setCandidateList(std::unique_ptr<CandidateList> candidateList) {
    lazyMade(d_).candidateList = std::move(candidateList);
}

const InputPanel::Callback &InputPanel::customInputPanelCallback() const {
    return lazyState(d_.get()).customInputPanelCallback;
}

void InputPanel::setCustomInputPanelCallback(Callback callback) {
    lazyMade(d_).customInputPanelCallback = std::move(callback);
}

const InputPanel::Callback &InputPanel::customVirtualKeyboardCallback() const {
    return lazyState(d_.get()).customVirtualKeyboardCallback;
}

void InputPanel::setCustomVirtualKeyboardCallback(Callback callback) {
    lazyMade(d_).customVirtualKeyboardCallback = std::move(callback);
}

bool InputPanel::transient() const { return lazyState(d_.get()).transient; }
void InputPanel::setTransient(bool transient) { lazyMade(d_).transient = transient; }

void InputPanel::reset() {
    auto &state = lazyMade(d_);
    state.preedit.clear();
    state.clientPreedit.clear();
    state.clientPreedit.setCursor(0);
    state.candidateList.reset();
    state.auxUp.clear();
    state.auxDown.clear();
    state.customInputPanelCallback = nullptr;
    state.customVirtualKeyboardCallback = nullptr;
    state.transient = false;
}

bool InputPanel::empty() const {
    const auto &state = lazyState(d_.get());
    return state.preedit.empty() && state.clientPreedit.empty() && state.auxUp.empty() &&
           state.auxDown.empty() && (!state.candidateList || state.candidateList->size() == 0);
}

} // namespace kemro
