// The instance's event dispatch: the phase tables, watching an event and posting one through its
// phases to the steps that follow them.

#include "instanceprivate.h"

#include <kemro/core/inputcontext.h>

#include <array>
#include <cstdint>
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

/// The context that an event is about, watched through its liveness token, which costs no
/// allocation: any handler may delete it, and the dispatch must then read nothing of it again.
class WatchedContext {
public:
    explicit WatchedContext(const Event &event) {
        // The input-context events and the output events name a context; the others do not.
        const auto family = static_cast<std::uint32_t>(event.type()) & 0xF000U;
        if (family == 0x1000U || family == 0x2000U) {
            if (auto *ic = static_cast<const InputContextEvent &>(event).inputContext()) {
                alive_ = ic->watch();
                named_ = true;
            }
        }
    }

    bool gone() const noexcept { return named_ && !alive_.isValid(); }

private:
    TrackableObjectReference<InputContext> alive_;
    bool named_ = false;
};

/// How a phase ended: with every handler run, with one that filtered the event, or with its
/// context deleted.
enum class PhaseEnd { Done, Filtered, ContextGone };

PhaseEnd runPhase(const HandlerTable<EventHandler> &table, Event &event,
                  const WatchedContext &context) {
    const auto view = table.view();
    for (auto handler = view.begin(); handler != view.end(); ++handler) {
        // In place: a handler that removes itself lives until it returns.
        view.invoke(handler, [&event](const EventHandler &call) { call(event); });
        if (context.gone()) {
            return PhaseEnd::ContextGone;
        }
        if (event.filtered()) {
            return PhaseEnd::Filtered;
        }
    }
    return PhaseEnd::Done;
}

/// Runs the phases in their order until one filters the event; false when a handler deleted
/// the event's context.
bool runPhases(const InstancePrivate::PhaseTables &tables, Event &event,
               const WatchedContext &context) {
    for (const auto phase : dispatchOrder) {
        const auto &table = tables.visited[static_cast<std::size_t>(phase)];
        if (table.empty()) {
            continue;
        }
        if (const auto end = runPhase(table, event, context); end != PhaseEnd::Done) {
            return end == PhaseEnd::Filtered;
        }
    }
    return true;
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
    const WatchedContext context(event);
    if (runPhases(*tables, event, context) && tables->afterPhases) {
        tables->afterPhases(*this, event);
    }
    return event.isAccepted();
}

void Instance::flushUI() { d_->uiManager.flush(); }

} // namespace kemro
