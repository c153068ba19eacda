// What each event type names besides itself (an input context, a focus group, or nothing), and
// the lists of the event types of each kind, made from that.
#pragma once

#include "eventclasses.h"

#include <kemro/core/event.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace kemro {

/// The object that the events of a type are about, which their watchers may delete.
enum class EventSubject {
    /// Instance-wide.
    None,
    /// An `InputContextEvent`.
    InputContext,
    /// A `FocusGroupFocusChangedEvent`: the group and the contexts that lose and get its focus.
    FocusGroup,
};

/// No value for a code that no event of the core has, such as an addon's own: such an event is
/// only an `Event`. The switch has no default, so an event type that is not sorted here does not
/// build; it is a switch rather than a question to the class table because the dispatch asks it
/// for every event, and it is checked against that table below.
constexpr std::optional<EventSubject> subjectOf(EventType type) {
    switch (type) {
    case EventType::InputContextCreated:
    case EventType::InputContextDestroyed:
    case EventType::FocusIn:
    case EventType::FocusOut:
    case EventType::Key:
    case EventType::Reset:
    case EventType::SurroundingTextUpdated:
    case EventType::CapabilityChanged:
    case EventType::CursorRectChanged:
    case EventType::InputContextSwitchInputMethod:
    case EventType::InputMethodActivated:
    case EventType::InputMethodDeactivated:
    case EventType::CapabilityAboutToChange:
    case EventType::InvokeAction:
    case EventType::VirtualKeyboard:
    case EventType::ForwardKey:
    case EventType::CommitString:
    case EventType::UpdatePreedit:
    case EventType::InputContextUpdateUI:
    case EventType::CommitStringWithCursor:
    case EventType::InputContextFlushUI:
        return EventSubject::InputContext;
    case EventType::FocusGroupFocusChanged:
        return EventSubject::FocusGroup;
    case EventType::InputMethodGroupChanged:
    case EventType::InputMethodGroupAboutToChange:
    case EventType::UIChanged:
    case EventType::CheckUpdate:
    case EventType::InputMethodModeChanged:
    case EventType::GlobalConfigReloaded:
    case EventType::VirtualKeyboardVisibilityChanged:
        return EventSubject::None;
    }
    return std::nullopt;
}

namespace eventsubjects {

// Every code of the three families.
constexpr std::uint32_t firstCode = 0x1000;
constexpr std::uint32_t endCode = 0x4000;

constexpr std::size_t countOf(EventSubject subject) {
    std::size_t count = 0;
    for (auto code = firstCode; code < endCode; ++code) {
        count += subjectOf(static_cast<EventType>(code)) == subject;
    }
    return count;
}

/// What the class of the core's events of `type` names.
constexpr std::optional<EventSubject> subjectOfClass(EventType type) {
    return visitEventClass(
        type, []<typename E>(std::type_identity<E>, const char *) -> std::optional<EventSubject> {
            if constexpr (std::is_same_v<E, NoEventClass>) {
                return std::nullopt;
            } else if constexpr (std::is_base_of_v<InputContextEvent, E>) {
                return EventSubject::InputContext;
            } else if constexpr (std::is_same_v<E, FocusGroupFocusChangedEvent>) {
                return EventSubject::FocusGroup;
            } else {
                return EventSubject::None;
            }
        });
}

constexpr bool sortedAsTheirClasses() {
    for (auto code = firstCode; code < endCode; ++code) {
        const auto type = static_cast<EventType>(code);
        if (subjectOf(type) != subjectOfClass(type)) {
            return false;
        }
    }
    return true;
}
static_assert(sortedAsTheirClasses(), "an event type is sorted apart from its class");

template <EventSubject subject>
constexpr auto typesOf() {
    std::array<EventType, countOf(subject)> types{};
    std::size_t next = 0;
    for (auto code = firstCode; code < endCode; ++code) {
        if (subjectOf(static_cast<EventType>(code)) == subject) {
            types[next++] = static_cast<EventType>(code);
        }
    }
    return types;
}

} // namespace eventsubjects

/// The event types whose events are about `subject`, in the order of their codes.
template <EventSubject subject>
inline constexpr auto eventTypesAbout = eventsubjects::typesOf<subject>();

} // namespace kemro
