// The instance's property "inputState" of every input context, and the guard that turns changes
// of a context's input method into one switch event.
#pragma once

#include "xkbkeyboard.h"

#include <kemro/core/event.h>
#include <kemro/core/inputcontextproperty.h>
#include <kemro/utils/eventloop.h>
#include <kemro/utils/key.h>
#include <kemro/utils/trackableobject.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kemro {

class CheckInputMethodChanged;
class InputContext;
class InputMethodEngine;
class InputMethodEntry;
class InstancePrivate;

/// Which input method a context types with, as worked out the last time what decides it changed.
struct ResolvedInputMethod {
    std::string name;
    const InputMethodEntry *entry = nullptr;
    /// Looked up on first need, since that loads the engine's addon.
    InputMethodEngine *engine = nullptr;
    bool engineLookedUp = false;
    /// The layout that the input method asks for in the current group, and the group's own.
    std::string layout;
    std::string defaultLayout;
    /// Different after every resolution that found what decides it changed.
    std::uint64_t generation = 0;
};

/// What decides the resolution: the entries and groups, the loaded addons, whether the field
/// takes only a keyboard layout, and the context's own choices.
struct ResolutionInputs {
    std::uint64_t inputMethods = 0;
    std::uint64_t addons = 0;
    std::uint64_t local = 0;
    bool keyboardOnly = false;

    bool operator==(const ResolutionInputs &) const = default;
};

class InputState : public InputContextProperty {
public:
    InputState(InstancePrivate *instance, InputContext *ic);
    ~InputState() override;

    /// Only the active flag and the context's own input method travel.
    void copyTo(InputContextProperty *other) override;
    bool needCopy() const override { return true; }

    bool isActive() const { return active_; }
    /// Shares the change with the contexts that share the state.
    void setActive(bool active);
    const std::string &localInputMethod() const { return localInputMethod_; }
    void setLocalIM(const std::string &name);
    /// Names the input method while its engine is being deactivated; "" otherwise.
    const std::string &deactivating() const { return deactivating_; }
    void setDeactivating(const std::string &name);
    /// Counts the changes of the active flag, the context's own input method and `deactivating`.
    std::uint64_t localChanges() const { return localChanges_; }
    /// Forgets the hotkey and Compose bookkeeping of the keys typed so far.
    void reset();

    /// The Compose state and the keyboard state of the context's own layout.
    XkbContextState &xkb() { return xkb_; }
    /// The state of the layout that the context's input method asks for in the current group,
    /// made afresh when that layout changed or `refresh` is set; null while the display's layout
    /// applies.
    xkb_state *customXkbState(bool refresh);
    /// Back to the display's layout until `customXkbState` asks again.
    void resetXkbState() { xkb_.resetXkbState(); }

    void showInputMethodInformation(const std::string &text);
    /// Clears the popup unless the engine put something into the panel meanwhile.
    void hideInputMethodInfo();

    /// The outermost open guard of the context.
    CheckInputMethodChanged *pendingCheck = nullptr;
    int hotkeyIndex = -1;
    Key hotkeyKey;
    bool allReleased = true;
    bool triggeredOnce = false;
    std::size_t groupCursor = 0;
    std::string lastActivated;
    /// The input method whose missing engine the log named last for this context.
    std::string toldWithoutEngine;
    bool lastSwitchAltTrigger = false;
    /// Kept by `InstancePrivate::resolve`.
    ResolvedInputMethod resolved;
    ResolutionInputs resolvedFrom;

private:
    /// What travels to a context that shares the state.
    void takeChoices(const InputState &other);

    std::string deactivating_;
    std::string localInputMethod_;
    /// Starts above the inputs that nothing resolved yet.
    std::uint64_t localChanges_ = 1;
    InstancePrivate *instance_;
    InputContext *ic_;
    XkbContextState xkb_;
    std::unique_ptr<EventSourceTime> infoTimer_;
    std::string infoText_;
    bool active_;
};

/// Opened around a switch: when the outermost guard of a context closes and the context's input
/// method is not the one it had at the start, a switch event with the last reason set is posted.
/// Guards opened inside it for the same context do nothing.
class CheckInputMethodChanged {
public:
    CheckInputMethodChanged(InputContext *ic, InstancePrivate &instance);
    ~CheckInputMethodChanged();

    CheckInputMethodChanged(const CheckInputMethodChanged &) = delete;
    CheckInputMethodChanged &operator=(const CheckInputMethodChanged &) = delete;

    void setReason(InputMethodSwitchedReason reason) { reason_ = reason; }
    /// Posts nothing when it closes.
    void ignore() { ignore_ = true; }

private:
    InstancePrivate &instance_;
    TrackableObjectReference<InputContext> ic_;
    std::string inputMethod_;
    std::uint64_t generation_;
    InputMethodSwitchedReason reason_ = InputMethodSwitchedReason::Other;
    bool ignore_ = false;
};

/// Sets the reason of the context's open guard, if any.
void setSwitchReason(InputState &state, InputMethodSwitchedReason reason);

} // namespace kemro
