// The input context: lifetime, identity, focus, capabilities and input from the client. Output
// to the client and holding it back are in inputcontext_output.cpp.

#include "callout.h"
#include "focusgroupprivate.h"
#include "inputcontextprivate.h"
#include "instance/ownevents.h"
#include "keytrace.h"

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/instance.h>
#include <kemro/core/userinterfacemanager.h>
#include <kemro/utils/log.h>

#include <chrono>

namespace kemro {

namespace {

constexpr CapabilityFlags preeditFlags{CapabilityFlag::Preedit, CapabilityFlag::FormattedPreedit};

} // namespace

InputContextPrivate::InputContextPrivate(InputContext *owner, InputContextManager &manager,
                                         const std::string &program)
    : owner(owner), manager(manager), inputPanel(owner), program(program) {}

// Made on first use, even through the const accessor, so a context whose status area is not asked
// for has none.
StatusArea &InputContextPrivate::statusAreaOf() const {
    if (!statusArea) {
        statusArea = std::make_unique<StatusArea>(owner);
    }
    return *statusArea;
}

// Without an instance the event counts as not accepted, and deliver then passes output on to the
// client's hooks.
bool InputContextPrivate::post(Event &event) {
    auto *instance = manager.instance();
    return instance && postOwnEvent(*instance, event);
}

// Works on a copy: the client's stored flags stay whole, so enabling preedit again brings back
// what they held. With Preedit alone as raw flags and preedit disabled, the result is empty.
CapabilityFlags InputContextPrivate::effectiveFlags(CapabilityFlags raw, bool preeditEnabled) {
    return preeditEnabled ? raw : raw.unset(preeditFlags);
}

// Each round either removes the context, when it is not the group's focus, or takes that focus
// away and looks again. On false the context may be gone, and callers return without touching it.
bool InputContextPrivate::leaveGroup() {
    const CallOut<InputContext> context(owner);
    while (FocusGroup *current = group) {
        if (current->focusedInputContext() != owner) {
            // Without focus, leaving calls nothing out.
            current->removeInputContext(owner);
            group = nullptr;
            break;
        }
        // Its watchers may delete the group or the context, or move the context to another group,
        // which it then leaves in turn.
        if (!context.run([current] { current->setFocusedInputContext(nullptr); })) {
            return false;
        }
    }
    return true;
}

// The destructor's way out of the group: it edits the group's state directly, since clearing the
// focus through the group would call watchers with a context that is being deleted.
void InputContextPrivate::leaveSilently() {
    if (group) {
        auto &members = *group->d_;
        if (members.focus == owner) {
            members.focus = nullptr;
        }
        members.inputContexts.erase(owner);
        group = nullptr;
    }
    // After destroy the context has already been unregistered.
    if (listNode.isInList()) {
        manager.unregisterInputContext(*owner);
    }
}

InputContext::InputContext(InputContextManager &manager, const std::string &program)
    : d_(std::make_unique<InputContextPrivate>(this, manager, program)) {
    manager.registerInputContext(*this);
}

InputContext::~InputContext() {
    d_->leaveSilently();
    // Properties go from the last to the first, while the rest of the private state still exists.
    while (!d_->properties.empty()) {
        d_->properties.pop_back();
    }
}

InputContextV2::~InputContextV2() = default;

void InputContext::updateClientSideUIImpl() {}

// Separate from the constructor, which runs before the derived front end exists: a watcher calling
// a virtual hook at that point would not reach the front end's version.
void InputContext::created() {
    if (d_->destroyed) {
        return;
    }
    InputContextCreatedEvent event(this);
    d_->post(event);
}

// The order matters: destroyed is set last, so the focus-out from leaving the group and the
// destroyed event are still posted. Watchers of either may delete the context, which ends the
// method early.
void InputContext::destroy() {
    // A second call finds nothing left to leave and nothing to announce.
    if (d_->destroyed) {
        return;
    }
    const CallOut<InputContext> context(this);
    if (!d_->leaveGroup()) {
        return;
    }
    InputContextDestroyedEvent event(this);
    if (!context.run([&] { d_->post(event); })) {
        return;
    }
    d_->manager.unregisterInputContext(*this);
    d_->destroyed = true;
}

const InputContextUUID &InputContext::uuid() const { return d_->uuid; }

const std::string &InputContext::program() const { return d_->program; }

std::string InputContext::frontendName() const { return frontend(); }

std::string InputContext::display() const { return d_->group ? d_->group->display() : ""; }

FocusGroup *InputContext::focusGroup() const { return d_->group; }

void InputContext::setFocusGroup(FocusGroup *group) {
    // Each focus-out on the way is a call out: its watchers may delete the context, delete the
    // group it is to join, or move the context meanwhile, which it then leaves too.
    const CallOut<InputContext> context(this);
    const CallOut<FocusGroup> joining(group);
    // Outside a group the context holds its own focus and gives it up before joining. This comes
    // before leaveGroup, since a watcher may put the context into a group meanwhile.
    if (!d_->group && !context.run([this] { setHasFocus(false); })) {
        return;
    }
    if (!d_->leaveGroup() || !joining.lives()) {
        return;
    }
    d_->group = group;
    if (group) {
        group->addInputContext(this);
    }
}

// A group has one focused member at a time, so a grouped context asks the group instead of setting
// its own flag.
void InputContext::focusIn() {
    if (d_->group) {
        d_->group->setFocusedInputContext(this);
    } else {
        setHasFocus(true);
    }
}

// A grouped context that is not the group's focus does nothing, so a late focus-out cannot take
// the focus from another member.
void InputContext::focusOut() {
    if (!d_->group) {
        setHasFocus(false);
    } else if (d_->group->focusedInputContext() == this) {
        d_->group->setFocusedInputContext(nullptr);
    }
}

// Posts only on a real change. The flag is stored first, so the manager and the watchers already
// see the new state. A destroyed context still updates the flag and tells the manager, but posts
// nothing.
void InputContext::setHasFocus(bool hasFocus) {
    if (hasFocus == d_->hasFocus) {
        return;
    }
    d_->hasFocus = hasFocus;
    d_->manager.notifyFocus(*this, hasFocus);
    if (d_->destroyed) {
        return;
    }
    if (hasFocus) {
        FocusInEvent event(this);
        d_->post(event);
    } else {
        FocusOutEvent event(this);
        d_->post(event);
    }
}

bool InputContext::hasFocus() const { return d_->hasFocus; }

// The store step runs between the two events: watchers of the first still find the old flags,
// those of the second the new ones. If a watcher deletes the context, store must not run, as it
// writes into the private state. If the context is only destroyed, the change is stored without
// the second event.
void InputContextPrivate::changeCapabilities(bool visible, CapabilityFlags oldFlags,
                                             CapabilityFlags newFlags,
                                             const std::function<void()> &store) {
    if (!visible || destroyed) {
        store();
        return;
    }
    const CallOut<InputContext> context(owner);
    CapabilityAboutToChangeEvent aboutToChange(owner, oldFlags, newFlags);
    if (!context.run([&] { post(aboutToChange); })) {
        return;
    }
    store();
    if (!destroyed) {
        CapabilityChangedEvent changed(owner, oldFlags, newFlags);
        post(changed);
    }
}

void InputContext::setCapabilityFlags(CapabilityFlags flags) {
    if (flags == d_->capabilityFlags) {
        return;
    }
    const auto oldFlags = capabilityFlags();
    // Compares what is in effect, not what is stored. With preedit disabled, gaining only Preedit
    // leaves the effective flags as they were, so the new flags are stored without events.
    const bool visible =
        oldFlags != InputContextPrivate::effectiveFlags(flags, d_->isPreeditEnabled);
    // The watchers see the new flags as the front end gave them.
    d_->changeCapabilities(visible, oldFlags, flags, [&] { d_->capabilityFlags = flags; });
}

CapabilityFlags InputContext::capabilityFlags() const {
    return InputContextPrivate::effectiveFlags(d_->capabilityFlags, d_->isPreeditEnabled);
}

void InputContext::setEnablePreedit(bool enable) {
    if (enable == d_->isPreeditEnabled) {
        return;
    }
    const auto oldFlags = capabilityFlags();
    const auto newFlags = InputContextPrivate::effectiveFlags(d_->capabilityFlags, enable);
    // Watchers hear of the switch only when the client has a preedit flag for it to hide or
    // reveal.
    d_->changeCapabilities(oldFlags != newFlags, oldFlags, newFlags,
                           [&] { d_->isPreeditEnabled = enable; });
}

bool InputContext::isPreeditEnabled() const { return d_->isPreeditEnabled; }

void InputContext::setCursorRect(Rect rect, double scale) {
    // The scale is compared exactly, so the slightest difference counts as a change. Values are
    // stored even after destroy; only the event is withheld.
    if (rect == d_->cursorRect && scale == d_->scale) {
        return;
    }
    d_->cursorRect = rect;
    d_->scale = scale;
    if (!d_->destroyed) {
        CursorRectChangedEvent event(this);
        d_->post(event);
    }
}

const Rect &InputContext::cursorRect() const { return d_->cursorRect; }

double InputContext::scaleFactor() const { return d_->scale; }

namespace {

/// Posts a key of the client and answers whether it was accepted, timing it on "key_trace".
template <typename E>
bool postKey(InputContextPrivate &d, E &event, const char *what) {
    if (!keyTrace().checkLogLevel(LogLevel::Debug)) {
        return d.post(event);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool accepted = d.post(event);
    // Fractions are cut off: 1.9 ms is logged as 1. A watcher may have deleted the context by now,
    // so d must not be used after the post.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    KEMRO_LOGC(keyTrace, Debug) << what << " handling time: " << elapsed.count()
                                << "ms result:" << accepted;
    return accepted;
}

} // namespace

// Focus is tested first: without it the key is refused, even on a destroyed context. A destroyed
// context that still has focus reports the key as accepted without posting it.
bool InputContext::keyEvent(KeyEvent &event) {
    if (!d_->hasFocus) {
        return false;
    }
    if (d_->destroyed) {
        return true;
    }
    return postKey(*d_, event, "KeyEvent");
}

bool InputContext::virtualKeyboardEvent(VirtualKeyboardEvent &event) {
    if (!d_->hasFocus) {
        return false;
    }
    if (d_->destroyed) {
        return true;
    }
    return postKey(*d_, event, "VirtualKeyboardEvent");
}

void InputContext::invokeAction(InvokeActionEvent &event) {
    if (d_->hasFocus && !d_->destroyed) {
        d_->post(event);
    }
}

// Dropped without focus, unlike updateSurroundingText and updateUserInterface, which only need a
// context that is not destroyed.
void InputContext::reset() {
    if (d_->hasFocus && !d_->destroyed) {
        ResetEvent event(ResetReason::Requested, this);
        d_->post(event);
    }
}

// The given reason is ignored: the event carries Requested whatever the caller passes.
void InputContext::reset(ResetReason) { reset(); }

void InputContext::updateSurroundingText() {
    if (!d_->destroyed) {
        SurroundingTextUpdatedEvent event(this);
        d_->post(event);
    }
}

void InputContext::updateUserInterface(UserInterfaceComponent component, bool immediate) {
    if (!d_->destroyed) {
        InputContextUpdateUIEvent event(component, this, immediate);
        d_->post(event);
    }
}

InputContextProperty *InputContext::property(const std::string &name) {
    return property(d_->manager.factoryForName(name));
}

InputContextProperty *InputContext::property(const InputContextPropertyFactory *factory) {
    return d_->manager.property(*this, factory);
}

void InputContext::updateProperty(const std::string &name) {
    updateProperty(d_->manager.factoryForName(name));
}

void InputContext::updateProperty(const InputContextPropertyFactory *factory) {
    // Only a property that asks to be copied is propagated; a null one is skipped.
    if (auto *property = this->property(factory); property && property->needCopy()) {
        d_->manager.propagateProperty(*this, factory);
    }
}

InputPanel &InputContext::inputPanel() { return d_->inputPanel; }

const InputPanel &InputContext::inputPanel() const { return d_->inputPanel; }

StatusArea &InputContext::statusArea() { return d_->statusAreaOf(); }

const StatusArea &InputContext::statusArea() const { return d_->statusAreaOf(); }

SurroundingText &InputContext::surroundingText() { return d_->surroundingText; }

const SurroundingText &InputContext::surroundingText() const { return d_->surroundingText; }

// The virtual keyboard belongs to the instance's user interface, not to this context; without an
// instance it counts as hidden.
bool InputContext::isVirtualKeyboardVisible() const {
    auto *instance = d_->manager.instance();
    return instance && instance->userInterfaceManager().isVirtualKeyboardVisible();
}

void InputContext::showVirtualKeyboard() const {
    if (auto *instance = d_->manager.instance()) {
        instance->userInterfaceManager().showVirtualKeyboard();
    }
}

void InputContext::hideVirtualKeyboard() const {
    if (auto *instance = d_->manager.instance()) {
        instance->userInterfaceManager().hideVirtualKeyboard();
    }
}

bool InputContext::clientControlVirtualkeyboardShow() const {
    return d_->clientControlVirtualkeyboardShow;
}

// Only stores the flag; no event goes out.
void InputContext::setClientControlVirtualkeyboardShow(bool show) {
    d_->clientControlVirtualkeyboardShow = show;
}

bool InputContext::clientControlVirtualkeyboardHide() const {
    return d_->clientControlVirtualkeyboardHide;
}

void InputContext::setClientControlVirtualkeyboardHide(bool hide) {
    d_->clientControlVirtualkeyboardHide = hide;
}

} // namespace kemro
