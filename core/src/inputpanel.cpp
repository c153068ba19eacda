#include <kemro/core/inputpanel.h>

#include <kemro/core/candidatelist.h>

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

namespace {

// Most contexts never show a panel: its private part is made on the first change.
const InputPanelPrivate &stateOf(const InputPanelPrivate *d) {
    static const InputPanelPrivate blank;
    return d ? *d : blank;
}

InputPanelPrivate &made(std::unique_ptr<InputPanelPrivate> &d) {
    if (!d) {
        d = std::make_unique<InputPanelPrivate>();
    }
    return *d;
}

} // namespace

InputPanel::InputPanel(InputContext *) {}

InputPanel::~InputPanel() = default;

const Text &InputPanel::auxDown() const { return stateOf(d_.get()).auxDown; }
void InputPanel::setAuxDown(const Text &text) { made(d_).auxDown = text; }
const Text &InputPanel::auxUp() const { return stateOf(d_.get()).auxUp; }
void InputPanel::setAuxUp(const Text &text) { made(d_).auxUp = text; }
const Text &InputPanel::preedit() const { return stateOf(d_.get()).preedit; }
void InputPanel::setPreedit(const Text &text) { made(d_).preedit = text; }
const Text &InputPanel::clientPreedit() const { return stateOf(d_.get()).clientPreedit; }

void InputPanel::setClientPreedit(const Text &text) {
    auto &clientPreedit = made(d_).clientPreedit;
    clientPreedit = text.normalize();
    if (clientPreedit.empty()) {
        clientPreedit.setCursor(0);
    }
}

std::shared_ptr<CandidateList> InputPanel::candidateList() const {
    return stateOf(d_.get()).candidateList;
}

void InputPanel::setCandidateList(std::unique_ptr<CandidateList> candidateList) {
    made(d_).candidateList = std::move(candidateList);
}

const InputPanel::Callback &InputPanel::customInputPanelCallback() const {
    return stateOf(d_.get()).customInputPanelCallback;
}

void InputPanel::setCustomInputPanelCallback(Callback callback) {
    made(d_).customInputPanelCallback = std::move(callback);
}

const InputPanel::Callback &InputPanel::customVirtualKeyboardCallback() const {
    return stateOf(d_.get()).customVirtualKeyboardCallback;
}

void InputPanel::setCustomVirtualKeyboardCallback(Callback callback) {
    made(d_).customVirtualKeyboardCallback = std::move(callback);
}

bool InputPanel::transient() const { return stateOf(d_.get()).transient; }
void InputPanel::setTransient(bool transient) { made(d_).transient = transient; }

void InputPanel::reset() {
    auto &state = made(d_);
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
    const auto &state = stateOf(d_.get());
    return state.preedit.empty() && state.clientPreedit.empty() && state.auxUp.empty() &&
           state.auxDown.empty() && (!state.candidateList || state.candidateList->size() == 0);
}

} // namespace kemro
