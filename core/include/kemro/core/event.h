#pragma once

#include <kemro/core/export.h>

#include <cstdint>

namespace kemro {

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
/// dispatch stops after the first watcher following which it answers filtered.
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

} // namespace kemro
