// The instance's per-context state: active, local input method, popup and custom layout.

#include "inputstate.h"

#include "callout.h"
#include "instanceprivate.h"

#include <kemro/core/candidatelist.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodgroup.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/text.h>
#include <kemro/core/userinterface.h>
#include <kemro/utils/log.h>

#include <ctime>

namespace kemro {

namespace {

// The popup naming the input method stays this long unless a key press ends it earlier.
constexpr std::uint64_t infoLifetimeUsec = 1'000'000;

} // namespace

InputState::InputState(InstancePrivate *instance, InputContext *ic)
    : instance_(instance), ic_(ic), xkb_(instance->keyboard),
      active_(instance->globalConfig.activeByDefault()) {}

InputState::~InputState() = default;

void InputState::setActive(bool active) {
    if (active_ != active) {
        active_ = active;
        ++localChanges_;
        ic_->updateProperty(&instance_->inputStateFactory);
    }
}

void InputState::setLocalIM(const std::string &name) {
    if (localInputMethod_ != name) {
        localInputMethod_ = name;
        ++localChanges_;
        ic_->updateProperty(&instance_->inputStateFactory);
    }
}

void InputState::setDeactivating(const std::string &name) {
    deactivating_ = name;
    ++localChanges_;
}

void InputState::reset() {
    xkb_.resetCompose();
    groupCursor = 0;
    hotkeyIndex = -1;
    hotkeyKey = Key();
    allReleased = true;
}

xkb_state *InputState::customXkbState(bool refresh) {
    const auto &resolution = instance_->resolve(ic_);
    // What `customState` answers without making a state needs no copy of the display's name.
    if (resolution.layout.empty() || resolution.layout == resolution.defaultLayout) {
        xkb_.resetXkbState();
        return nullptr;
    }
    if (!refresh && resolution.layout == xkb_.customLayout()) {
        return xkb_.customState();
    }
    return xkb_.customState(resolution.layout, resolution.defaultLayout, instance_->keyboard,
                            ic_->display(), refresh);
}

void InputState::copyTo(InputContextProperty *other) {
    auto *target = static_cast<InputState *>(other);
    if (target->active_ == active_ && target->localInputMethod_ == localInputMethod_) {
        return;
    }
    if (!target->ic_->hasFocus()) {
        target->takeChoices(*this);
        return;
    }
    KEMRO_LOG(Debug) << "Sync state to focused ic: " << target->ic_->program();
    CheckInputMethodChanged guard(target->ic_, *instance_);
    target->takeChoices(*this);
}

void InputState::takeChoices(const InputState &other) {
    active_ = other.active_;
    localInputMethod_ = other.localInputMethod_;
    ++localChanges_;
}

void InputState::showInputMethodInformation(const std::string &text) {
    auto &panel = ic_->inputPanel();
    panel.setAuxUp(Text(text));
    panel.setTransient(true);
    // Its watchers may delete the context, and this state with it.
    const CallOut<InputContext> context(ic_);
    if (!context.run([this] { ic_->updateUserInterface(UserInterfaceComponent::InputPanel); })) {
        return;
    }
    infoText_ = text;
    infoTimer_ =
        instance_->eventLoop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + infoLifetimeUsec,
                                          0, [this](EventSourceTime *, std::uint64_t) {
                                              hideInputMethodInfo();
                                              return true;
                                          });
}

void InputState::hideInputMethodInfo() {
    if (!infoTimer_) {
        return;
    }
    // The timer may be what runs this; the loop copes with a source destroyed in its callback.
    infoTimer_.reset();
    auto &panel = ic_->inputPanel();
    const auto candidates = panel.candidateList();
    if (panel.auxDown().empty() && panel.preedit().empty() && panel.clientPreedit().empty() &&
        (!candidates || candidates->empty()) && panel.auxUp().size() == 1 &&
        panel.auxUp().stringAt(0) == infoText_) {
        panel.reset();
        ic_->updateUserInterface(UserInterfaceComponent::InputPanel);
    }
}

CheckInputMethodChanged::CheckInputMethodChanged(InputContext *ic, InstancePrivate &instance)
    : instance_(instance), ic_(ic->watch()) {
    const auto &resolved = instance.resolve(ic);
    inputMethod_ = resolved.name;
    generation_ = resolved.generation;
    auto *state = instance.inputState(ic);
    if (!state || state->pendingCheck) {
        ic_.unwatch();
        return;
    }
    state->pendingCheck = this;
}

CheckInputMethodChanged::~CheckInputMethodChanged() {
    auto *ic = ic_.get();
    if (!ic) {
        return;
    }
    if (auto *state = instance_.inputState(ic)) {
        state->pendingCheck = nullptr;
    }
    // The same generation is the same input method; another may still name the same one.
    if (const auto &resolved = instance_.resolve(ic);
        !ignore_ && resolved.generation != generation_ && resolved.name != inputMethod_) {
        InputContextSwitchInputMethodEvent event(reason_, inputMethod_, ic);
        instance_.postEvent(event);
    }
}

void setSwitchReason(InputState &state, InputMethodSwitchedReason reason) {
    if (state.pendingCheck) {
        state.pendingCheck->setReason(reason);
    }
}

} // namespace kemro
