// The event types and the events that front ends, the instance and engines pass around.
#pragma once

#include <kemro/core/export.h>
#include <kemro/core/userinterfacecomponent.h>
#include <kemro/utils/flags.h>
#include <kemro/utils/key.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kemro {

class FocusGroup;
class InputContext;
class VirtualKeyboardEventPrivate;

/// What an input context can do; its bits are defined with the input context.
enum class CapabilityFlag : std::uint64_t;
using CapabilityFlags = Flags<CapabilityFlag>;

/// Why a reset happens. The core produces Requested alone; front ends may pass other values.
enum class ResetReason : std::uint32_t {
    /// Asked for through the input context.
    Requested = 3,
};

/// Why the input method of a context changed.
enum class InputMethodSwitchedReason : std::uint32_t {
    Trigger = 0,
    Deactivate = 1,
    AltTrigger = 2,
    Activate = 3,
    Enumerate = 4,
    GroupChange = 5,
    CapabilityChanged = 6,
    Other = 7,
};

/// Input-context events are 0x1000 + n, output events to the client 0x2000 + n, instance-wide
/// events 0x3000 + n.
enum class EventType : std::uint32_t {
    InputContextCreated = 0x1001,
    InputContextDestroyed = 0x1002,
    FocusIn = 0x1003,
    FocusOut = 0x1004,
    Key = 0x1005,
    Reset = 0x1006,
    SurroundingTextUpdated = 0x1007,
    CapabilityChanged = 0x1008,
    CursorRectChanged = 0x1009,
    InputContextSwitchInputMethod = 0x100A,
    InputMethodActivated = 0x100B,
    InputMethodDeactivated = 0x100C,
    CapabilityAboutToChange = 0x100D,
    InvokeAction = 0x100E,
    VirtualKeyboard = 0x100F,

    ForwardKey = 0x2001,
    CommitString = 0x2002,
    UpdatePreedit = 0x2004,
    InputContextUpdateUI = 0x2005,
    CommitStringWithCursor = 0x2006,
    InputContextFlushUI = 0x2007,

    InputMethodGroupChanged = 0x3001,
    InputMethodGroupAboutToChange = 0x3002,
    UIChanged = 0x3003,
    CheckUpdate = 0x3004,
    FocusGroupFocusChanged = 0x3005,
    InputMethodModeChanged = 0x3006,
    GlobalConfigReloaded = 0x3007,
    VirtualKeyboardVisibilityChanged = 0x3008,
};

/// A typed message handed to the watchers of its type. Watchers accept it to say they handled it;
/// dispatch stops after the first watcher following which it answers filtered. Only key,
/// update-check and action events can answer filtered.
class KEMRO_EXPORT Event {
public:
    explicit Event(EventType type) : type_(type) {}
    virtual ~Event();

    EventType type() const { return type_; }
    void accept() { accepted_ = true; }
    bool isAccepted() const { return accepted_; }
    virtual bool filtered() const { return false; }

private:
    EventType type_;
    bool accepted_ = false;
};

/// An event about one input context, which it does not own.
class KEMRO_EXPORT InputContextEvent : public Event {
public:
    InputContextEvent(InputContext *context, EventType type) : Event(type), context_(context) {}
    ~InputContextEvent() override;

    InputContext *inputContext() const { return context_; }

private:
    InputContext *context_;
};

/// A key as a key event carries it: `key` is normalized, `origKey` is the key as given and never
/// changes, `rawKey` starts as `origKey` and is replaced when the context's own layout translates
/// the key.
class KEMRO_EXPORT KeyEventBase : public InputContextEvent {
public:
    KeyEventBase(EventType type, InputContext *context, Key key, bool isRelease, int time);
    ~KeyEventBase() override;

    const Key &key() const { return key_; }
    const Key &origKey() const { return origKey_; }
    const Key &rawKey() const { return rawKey_; }
    bool isRelease() const { return isRelease_; }
    int time() const { return time_; }
    bool isLayoutTranslated() const { return layoutTranslated_; }

    void setKey(const Key &key) { key_ = key; }
    void setRawKey(const Key &key) { rawKey_ = key; }
    void setLayoutTranslated(bool translated) { layoutTranslated_ = translated; }

private:
    Key key_;
    Key origKey_;
    Key rawKey_;
    bool isRelease_;
    int time_;
    bool layoutTranslated_ = false;
};

/// A key press or release from the client. Filtering does not accept it.
class KEMRO_EXPORT KeyEvent : public KeyEventBase {
public:
    KeyEvent(InputContext *context, Key key, bool isRelease = false, int time = 0)
        : KeyEventBase(EventType::Key, context, key, isRelease, time) {}
    ~KeyEvent() override;

    void filter() { filtered_ = true; }
    void filterAndAccept() {
        filter();
        accept();
    }
    bool filtered() const override { return filtered_; }

private:
    bool filtered_ = false;
};

/// A key handed back to the client.
class KEMRO_EXPORT ForwardKeyEvent : public KeyEventBase {
public:
    ForwardKeyEvent(InputContext *context, Key key, bool isRelease = false, int time = 0)
        : KeyEventBase(EventType::ForwardKey, context, key, isRelease, time) {}
    ~ForwardKeyEvent() override;
};

class KEMRO_EXPORT InputContextCreatedEvent : public InputContextEvent {
public:
    explicit InputContextCreatedEvent(InputContext *context)
        : InputContextEvent(context, EventType::InputContextCreated) {}
    ~InputContextCreatedEvent() override;
};

class KEMRO_EXPORT InputContextDestroyedEvent : public InputContextEvent {
public:
    explicit InputContextDestroyedEvent(InputContext *context)
        : InputContextEvent(context, EventType::InputContextDestroyed) {}
    ~InputContextDestroyedEvent() override;
};

class KEMRO_EXPORT FocusInEvent : public InputContextEvent {
public:
    explicit FocusInEvent(InputContext *context) : InputContextEvent(context, EventType::FocusIn) {}
    ~FocusInEvent() override;
};

class KEMRO_EXPORT FocusOutEvent : public InputContextEvent {
public:
    explicit FocusOutEvent(InputContext *context)
        : InputContextEvent(context, EventType::FocusOut) {}
    ~FocusOutEvent() override;
};

class KEMRO_EXPORT ResetEvent : public InputContextEvent {
public:
    ResetEvent(ResetReason reason, InputContext *context)
        : InputContextEvent(context, EventType::Reset), reason_(reason) {}
    ~ResetEvent() override;

    ResetReason reason() const { return reason_; }

private:
    ResetReason reason_;
};

class KEMRO_EXPORT SurroundingTextUpdatedEvent : public InputContextEvent {
public:
    explicit SurroundingTextUpdatedEvent(InputContext *context)
        : InputContextEvent(context, EventType::SurroundingTextUpdated) {}
    ~SurroundingTextUpdatedEvent() override;
};

/// The capabilities of a context before and after a change.
class KEMRO_EXPORT CapabilityEvent : public InputContextEvent {
public:
    CapabilityEvent(InputContext *context, EventType type, CapabilityFlags oldFlags,
                    CapabilityFlags newFlags)
        : InputContextEvent(context, type), oldFlags_(oldFlags), newFlags_(newFlags) {}
    ~CapabilityEvent() override;

    CapabilityFlags oldFlags() const { return oldFlags_; }
    CapabilityFlags newFlags() const { return newFlags_; }

private:
    CapabilityFlags oldFlags_;
    CapabilityFlags newFlags_;
};

class KEMRO_EXPORT CapabilityChangedEvent : public CapabilityEvent {
public:
    CapabilityChangedEvent(InputContext *context, CapabilityFlags oldFlags,
                           CapabilityFlags newFlags)
        : CapabilityEvent(context, EventType::CapabilityChanged, oldFlags, newFlags) {}
    ~CapabilityChangedEvent() override;
};

class KEMRO_EXPORT CapabilityAboutToChangeEvent : public CapabilityEvent {
public:
    CapabilityAboutToChangeEvent(InputContext *context, CapabilityFlags oldFlags,
                                 CapabilityFlags newFlags)
        : CapabilityEvent(context, EventType::CapabilityAboutToChange, oldFlags, newFlags) {}
    ~CapabilityAboutToChangeEvent() override;
};

class KEMRO_EXPORT CursorRectChangedEvent : public InputContextEvent {
public:
    explicit CursorRectChangedEvent(InputContext *context)
        : InputContextEvent(context, EventType::CursorRectChanged) {}
    ~CursorRectChangedEvent() override;
};

class KEMRO_EXPORT InputContextSwitchInputMethodEvent : public InputContextEvent {
public:
    InputContextSwitchInputMethodEvent(InputMethodSwitchedReason reason, std::string oldIM,
                                       InputContext *context)
        : InputContextEvent(context, EventType::InputContextSwitchInputMethod), reason_(reason),
          oldInputMethod_(std::move(oldIM)) {}
    ~InputContextSwitchInputMethodEvent() override;

    InputMethodSwitchedReason reason() const { return reason_; }
    /// The unique name of the input method before the switch.
    const std::string &oldInputMethod() const { return oldInputMethod_; }

private:
    InputMethodSwitchedReason reason_;
    std::string oldInputMethod_;
};

/// Tells about one input method, by its unique name.
class KEMRO_EXPORT InputMethodNotificationEvent : public InputContextEvent {
public:
    InputMethodNotificationEvent(EventType type, std::string name, InputContext *context)
        : InputContextEvent(context, type), name_(std::move(name)) {}
    ~InputMethodNotificationEvent() override;

    const std::string &name() const { return name_; }

private:
    std::string name_;
};

class KEMRO_EXPORT InputMethodActivatedEvent : public InputMethodNotificationEvent {
public:
    InputMethodActivatedEvent(std::string name, InputContext *context)
        : InputMethodNotificationEvent(EventType::InputMethodActivated, std::move(name), context) {}
    ~InputMethodActivatedEvent() override;
};

class KEMRO_EXPORT InputMethodDeactivatedEvent : public InputMethodNotificationEvent {
public:
    InputMethodDeactivatedEvent(std::string name, InputContext *context)
        : InputMethodNotificationEvent(EventType::InputMethodDeactivated, std::move(name),
                                       context) {}
    ~InputMethodDeactivatedEvent() override;
};

/// An action that the client invoked, as the front end describes it; the core never reads the
/// description. Front ends make these; the core only receives them.
class KEMRO_EXPORT InvokeActionEvent : public InputContextEvent {
public:
    /// `action` is the front end's own code for what was done, `cursor` where it was done.
    InvokeActionEvent(std::uint32_t action, int cursor, InputContext *context)
        : InputContextEvent(context, EventType::InvokeAction), action_(action), cursor_(cursor) {}
    ~InvokeActionEvent() override;

    std::uint32_t action() const { return action_; }
    int cursor() const { return cursor_; }

    void filter() { filtered_ = true; }
    void filterAndAccept() {
        filter();
        accept();
    }
    bool filtered() const override { return filtered_; }

private:
    std::uint32_t action_;
    int cursor_;
    bool filtered_ = false;
};

/// Input from an on-screen keyboard: a key, a text, or a front end's own user action.
class KEMRO_EXPORT VirtualKeyboardEvent : public InputContextEvent {
public:
    VirtualKeyboardEvent(InputContext *context, bool isRelease, int time);
    ~VirtualKeyboardEvent() override;

    const Key &key() const;
    void setKey(const Key &key);
    std::uint64_t userAction() const;
    void setUserAction(std::uint64_t action);
    const std::string &text() const;
    void setText(std::string text);
    bool isLongPress() const;
    void setLongPress(bool longPress);
    float x() const;
    float y() const;
    void setPosition(float x, float y);
    int time() const;

    /// The key as a key event of the same context, marked virtual; null without a valid key.
    std::unique_ptr<KeyEvent> toKeyEvent() const;

private:
    std::unique_ptr<VirtualKeyboardEventPrivate> d_;
};

class KEMRO_EXPORT CommitStringEvent : public InputContextEvent {
public:
    CommitStringEvent(std::string text, InputContext *context)
        : InputContextEvent(context, EventType::CommitString), text_(std::move(text)) {}
    ~CommitStringEvent() override;

    const std::string &text() const { return text_; }

private:
    std::string text_;
};

/// A commit that also places the client's cursor, counted in characters inside the text.
class KEMRO_EXPORT CommitStringWithCursorEvent : public InputContextEvent {
public:
    CommitStringWithCursorEvent(std::string text, std::size_t cursor, InputContext *context)
        : InputContextEvent(context, EventType::CommitStringWithCursor), text_(std::move(text)),
          cursor_(cursor) {}
    ~CommitStringWithCursorEvent() override;

    const std::string &text() const { return text_; }
    std::size_t cursor() const { return cursor_; }

private:
    std::string text_;
    std::size_t cursor_;
};

/// The preedit changed; it is read from the context's input panel.
class KEMRO_EXPORT UpdatePreeditEvent : public InputContextEvent {
public:
    explicit UpdatePreeditEvent(InputContext *context)
        : InputContextEvent(context, EventType::UpdatePreedit) {}
    ~UpdatePreeditEvent() override;
};

class KEMRO_EXPORT InputContextUpdateUIEvent : public InputContextEvent {
public:
    InputContextUpdateUIEvent(UserInterfaceComponent component, InputContext *context,
                              bool immediate = false)
        : InputContextEvent(context, EventType::InputContextUpdateUI), component_(component),
          immediate_(immediate) {}
    ~InputContextUpdateUIEvent() override;

    UserInterfaceComponent component() const { return component_; }
    bool immediate() const { return immediate_; }

private:
    UserInterfaceComponent component_;
    bool immediate_;
};

class KEMRO_EXPORT InputContextFlushUIEvent : public InputContextEvent {
public:
    InputContextFlushUIEvent(UserInterfaceComponent component, InputContext *context)
        : InputContextEvent(context, EventType::InputContextFlushUI), component_(component) {}
    ~InputContextFlushUIEvent() override;

    UserInterfaceComponent component() const { return component_; }

private:
    UserInterfaceComponent component_;
};

class KEMRO_EXPORT InputMethodGroupChangedEvent : public Event {
public:
    InputMethodGroupChangedEvent() : Event(EventType::InputMethodGroupChanged) {}
    ~InputMethodGroupChangedEvent() override;
};

class KEMRO_EXPORT InputMethodGroupAboutToChangeEvent : public Event {
public:
    InputMethodGroupAboutToChangeEvent() : Event(EventType::InputMethodGroupAboutToChange) {}
    ~InputMethodGroupAboutToChangeEvent() override;
};

class KEMRO_EXPORT UIChangedEvent : public Event {
public:
    UIChangedEvent() : Event(EventType::UIChanged) {}
    ~UIChangedEvent() override;
};

/// Asks whether an update is available; the answer stops the dispatch.
class KEMRO_EXPORT CheckUpdateEvent : public Event {
public:
    CheckUpdateEvent() : Event(EventType::CheckUpdate) {}
    ~CheckUpdateEvent() override;

    void setHasUpdate() {
        filtered_ = true;
        accept();
    }
    bool filtered() const override { return filtered_; }

private:
    bool filtered_ = false;
};

class KEMRO_EXPORT FocusGroupFocusChangedEvent : public Event {
public:
    /// Either context may be null.
    FocusGroupFocusChangedEvent(FocusGroup *group, InputContext *oldFocus, InputContext *newFocus)
        : Event(EventType::FocusGroupFocusChanged), group_(group), oldFocus_(oldFocus),
          newFocus_(newFocus) {}
    ~FocusGroupFocusChangedEvent() override;

    FocusGroup *group() const { return group_; }
    InputContext *oldFocus() const { return oldFocus_; }
    InputContext *newFocus() const { return newFocus_; }

private:
    FocusGroup *group_;
    InputContext *oldFocus_;
    InputContext *newFocus_;
};

class KEMRO_EXPORT InputMethodModeChangedEvent : public Event {
public:
    InputMethodModeChangedEvent() : Event(EventType::InputMethodModeChanged) {}
    ~InputMethodModeChangedEvent() override;
};

class KEMRO_EXPORT GlobalConfigReloadedEvent : public Event {
public:
    GlobalConfigReloadedEvent() : Event(EventType::GlobalConfigReloaded) {}
    ~GlobalConfigReloadedEvent() override;
};

class KEMRO_EXPORT VirtualKeyboardVisibilityChangedEvent : public Event {
public:
    VirtualKeyboardVisibilityChangedEvent() : Event(EventType::VirtualKeyboardVisibilityChanged) {}
    ~VirtualKeyboardVisibilityChangedEvent() override;
};

} // namespace kemro
