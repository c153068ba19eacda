// The class of the core's events of each event type, and the check that an event posted with one
// of those types is of its class before anything casts it.
#pragma once

#include <kemro/core/event.h>

#include <type_traits>

namespace kemro {

/// Stands for "no class": the type of no event of the core, such as an addon's own.
struct NoEventClass {};

#define KEMRO_EVENT_CLASS(type, Class)                                                             \
    case EventType::type:                                                                          \
        return visit(std::type_identity<Class>{}, "kemro::" #Class)

/// Calls `visit` with the class of the core's events of `type` (a `std::type_identity`) and that
/// class's name, or with `NoEventClass` and an empty name. The switch has no default, so an event
/// type without its class here does not build.
template <typename Visit>
constexpr decltype(auto) visitEventClass(EventType type, Visit &&visit) {
    switch (type) {
        KEMRO_EVENT_CLASS(InputContextCreated, InputContextCreatedEvent);
        KEMRO_EVENT_CLASS(InputContextDestroyed, InputContextDestroyedEvent);
        KEMRO_EVENT_CLASS(FocusIn, FocusInEvent);
        KEMRO_EVENT_CLASS(FocusOut, FocusOutEvent);
        KEMRO_EVENT_CLASS(Key, KeyEvent);
        KEMRO_EVENT_CLASS(Reset, ResetEvent);
        KEMRO_EVENT_CLASS(SurroundingTextUpdated, SurroundingTextUpdatedEvent);
        KEMRO_EVENT_CLASS(CapabilityChanged, CapabilityChangedEvent);
        KEMRO_EVENT_CLASS(CursorRectChanged, CursorRectChangedEvent);
        KEMRO_EVENT_CLASS(InputContextSwitchInputMethod, InputContextSwitchInputMethodEvent);
        KEMRO_EVENT_CLASS(InputMethodActivated, InputMethodActivatedEvent);
        KEMRO_EVENT_CLASS(InputMethodDeactivated, InputMethodDeactivatedEvent);
        KEMRO_EVENT_CLASS(CapabilityAboutToChange, CapabilityAboutToChangeEvent);
        KEMRO_EVENT_CLASS(InvokeAction, InvokeActionEvent);
        KEMRO_EVENT_CLASS(VirtualKeyboard, VirtualKeyboardEvent);
        KEMRO_EVENT_CLASS(ForwardKey, ForwardKeyEvent);
        KEMRO_EVENT_CLASS(CommitString, CommitStringEvent);
        KEMRO_EVENT_CLASS(UpdatePreedit, UpdatePreeditEvent);
        KEMRO_EVENT_CLASS(InputContextUpdateUI, InputContextUpdateUIEvent);
        KEMRO_EVENT_CLASS(CommitStringWithCursor, CommitStringWithCursorEvent);
        KEMRO_EVENT_CLASS(InputContextFlushUI, InputContextFlushUIEvent);
        KEMRO_EVENT_CLASS(InputMethodGroupChanged, InputMethodGroupChangedEvent);
        KEMRO_EVENT_CLASS(InputMethodGroupAboutToChange, InputMethodGroupAboutToChangeEvent);
        KEMRO_EVENT_CLASS(UIChanged, UIChangedEvent);
        KEMRO_EVENT_CLASS(CheckUpdate, CheckUpdateEvent);
        KEMRO_EVENT_CLASS(FocusGroupFocusChanged, FocusGroupFocusChangedEvent);
        KEMRO_EVENT_CLASS(InputMethodModeChanged, InputMethodModeChangedEvent);
        KEMRO_EVENT_CLASS(GlobalConfigReloaded, GlobalConfigReloadedEvent);
        KEMRO_EVENT_CLASS(VirtualKeyboardVisibilityChanged, VirtualKeyboardVisibilityChangedEvent);
    }
    return visit(std::type_identity<NoEventClass>{}, "");
}

#undef KEMRO_EVENT_CLASS

/// Whether `event` is of the class that its type names, or derives from it; an event of a type
/// that names no class always is. Whatever reads an event as its class asks this first. Says in
/// the log which class an event that is not needs.
bool isOfItsClass(const Event &event);

/// The name of the class of the core's events of `type`; empty for a type that names none.
constexpr const char *eventClassName(EventType type) {
    return visitEventClass(type, [](auto, const char *name) { return name; });
}

} // namespace kemro
