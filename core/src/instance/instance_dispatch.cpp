// The instance's event dispatch: the phase tables, watching an event and posting one through its
// phases to the steps that follow them.

#include "callout.h"
#include "eventclasses.h"
#include "eventsubjects.h"
#include "instanceprivate.h"
#include "ownevents.h"

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>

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

/// How a phase ended: with every handler run, with one that filtered the event, or with what
/// the event is about deleted.
enum class PhaseEnd { Done, Filtered, SubjectGone };

/// `subjects` watches what the event is about: any handler may delete it, and the dispatch must
/// then read nothing of it again.
template <typename Subjects>
PhaseEnd runPhase(const HandlerTable<EventHandler> &table, Event &event, const Subjects &subjects) {
    const auto view = table.view();
    for (auto handler = view.begin(); handler != view.end(); ++handler) {
        // In place: a handler that removes itself lives until it returns.
        if (!subjects.run([&] {
                view.invoke(handler, [&event](const EventHandler &call) { call(event); });
            })) {
            return PhaseEnd::SubjectGone;
        }
        if (event.filtered()) {
            return PhaseEnd::Filtered;
        }
    }
    return PhaseEnd::Done;
}

/// Runs the phases in their order until one filters the event; false when a handler deleted
/// what the event is about.
template <typename Subjects>
bool runPhases(const InstancePrivate::PhaseTables &tables, Event &event, const Subjects &subjects) {
    for (const auto phase : dispatchOrder) {
        const auto &table = tables.visited[static_cast<std::size_t>(phase)];
        if (table.empty()) {
            continue;
        }
        if (const auto end = runPhase(table, event, subjects); end != PhaseEnd::Done) {
            return end == PhaseEnd::Filtered;
        }
    }
    return true;
}

/// Lends a dispatch's watch to the core's watchers for as long as the dispatch runs; a nested one
/// lends its own and gives the outer one back.
class SharedWatch {
public:
    SharedWatch(const CallOut<InputContext> *&slot, const CallOut<InputContext> &watch) noexcept
        : slot_(slot), outer_(std::exchange(slot, &watch)) {}
    ~SharedWatch() { slot_ = outer_; }

    SharedWatch(const SharedWatch &) = delete;
    SharedWatch &operator=(const SharedWatch &) = delete;

private:
    const CallOut<InputContext> *&slot_;
    const CallOut<InputContext> *outer_;
};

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

bool Instance::postEvent(Event &event) const {
    // The dispatch and every watcher read an event of a core type as its class.
    return isOfItsClass(event) && d_->postEvent(event);
}

bool postOwnEvent(const Instance &instance, Event &event) {
    return InstancePrivate::of(instance).postEvent(event);
}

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
    const auto dispatch = [this, tables, &event](const auto &subjects) {
        if (runPhases(*tables, event, subjects) && tables->afterPhases) {
            tables->afterPhases(*this, event);
        }
    };
    if (event.type() == EventType::Key) {
        // Most dispatches: the core's key watchers share the watch over the key's context.
        const CallOut<InputContext> context(static_cast<InputContextEvent &>(event).inputContext());
        const SharedWatch shared(keyContext, context);
        dispatch(context);
        return event.isAccepted();
    }
    // Only the types of the core's own events name an object: an addon's event of another code in
    // the same families is no more than an `Event`.
    switch (subjectOf(event.type()).value_or(EventSubject::None)) {
    case EventSubject::InputContext:
        dispatch(CallOut<InputContext>(static_cast<InputContextEvent &>(event).inputContext()));
        break;
    case EventSubject::FocusGroup: {
        const auto &changed = static_cast<const FocusGroupFocusChangedEvent &>(event);
        dispatch(CallOut<FocusGroup, InputContext, InputContext>(
            changed.group(), changed.oldFocus(), changed.newFocus()));
        break;
    }
    case EventSubject::None:
        dispatch(CallOut<>());
        break;
    }
    return event.isAccepted();
}

void Instance::flushUI() { d_->uiManager.flush(); }

} // namespace kemro
