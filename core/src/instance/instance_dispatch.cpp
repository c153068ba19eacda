// The instance's event dispatch: the phase tables, watching an event and posting one through its
// phases to the steps that follow them.

#include "instanceprivate.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace kemro {

namespace {

// Reserved-first runs first and reserved-last last, around the three public phases.
constexpr std::array dispatchOrder = {
    EventWatcherPhase::ReservedFirst, EventWatcherPhase::PreInputMethod,
    EventWatcherPhase::InputMethod,   EventWatcherPhase::PostInputMethod,
    EventWatcherPhase::ReservedLast,
};

/// Whether a handler of the phase filtered the event, which ends its dispatch.
bool runPhase(const HandlerTable<EventHandler> &table, Event &event) {
    const auto view = table.view();
    for (auto handler = view.begin(); handler != view.end(); ++handler) {
        // In place: a handler that removes itself lives until it returns.
        view.invoke(handler, [&event](const EventHandler &call) { call(event); });
        if (event.filtered()) {
            return true;
        }
    }
    return false;
}

/// Runs the phases in their order until one filters the event.
void runPhases(const InstancePrivate::PhaseTables &tables, Event &event) {
    for (const auto phase : dispatchOrder) {
        const auto &table = tables.visited[static_cast<std::size_t>(phase)];
        if (!table.empty() && runPhase(table, event)) {
            return;
        }
    }
}

} // namespace

HandlerTable<EventHandler> &InstancePrivate::PhaseTables::operator[](EventWatcherPhase phase) {
    const auto index = static_cast<std::size_t>(phase);
    return index < visited.size() ? visited[index] : unvisited[phase];
}

InstancePrivate::PhaseTables &InstancePrivate::phaseTables(EventType type) {
    auto &tables = eventHandlers[type];
    if (type == EventType::Key) {
        keyHandlers = &tables;
    }
    return tables;
}

EventWatcher InstancePrivate::watchEvent(EventType type, EventWatcherPhase phase,
                                         EventHandler handler) {
    return phaseTables(type)[phase].add(std::move(handler));
}

EventWatcher Instance::watchEvent(EventType type, EventWatcherPhase phase, EventHandler handler) {
    if (phase == EventWatcherPhase::ReservedFirst || phase == EventWatcherPhase::ReservedLast) {
        throw std::invalid_argument("Reserved Phase is only for internal use");
    }
    return d_->watchEvent(type, phase, std::move(handler));
}

bool Instance::postEvent(Event &event) { return std::as_const(*this).postEvent(event); }

bool Instance::postEvent(Event &event) const { return d_->postEvent(event); }

bool InstancePrivate::postEvent(Event &event) {
    if (exiting) {
        return false;
    }
    const PhaseTables *tables = keyHandlers;
    if (event.type() != EventType::Key) {
        const auto found = eventHandlers.find(event.type());
        tables = found == eventHandlers.end() ? nullptr : &found->second;
    }
    if (!tables) {
        return event.isAccepted();
    }
    runPhases(*tables, event);
    if (tables->afterPhases) {
        tables->afterPhases(*this, event);
    }
    return event.isAccepted();
}

void Instance::flushUI() { d_->uiManager.flush(); }

} // namespace kemro
