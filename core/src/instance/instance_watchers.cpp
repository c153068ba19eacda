// The core's own watchers: the engine hand-over on keys, focus, resets, switches and capability
// changes, the toggle-preedit key, the information popups and the routing of user interface
// updates. The table `coreWatchers` is the whole pipeline in order; instance_dispatch.cpp has the
// dispatch that runs it.

#include "callout.h"
#include "eventclasses.h"
#include "generations.h"
#include "hotkeys.h"
#include "inputstate.h"
#include "instanceprivate.h"
#include "keytrace.h"
#include "translation.h"

#include <kemro/core/addoninstance.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/text.h>
#include <kemro/utils/log.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kemro {

namespace {

/// When a core watcher runs: in one of the phases, or once they are over.
using Stage = std::optional<EventWatcherPhase>;
constexpr Stage afterPhases = std::nullopt;

/// One core watcher: the event type and stage it runs in, and the member that does its work.
struct CoreWatcher {
    EventType type;
    Stage stage;
    void (*run)(InstancePrivate &d, Event &event);
};

/// Whether an event of `type`, once the dispatch checked its class, can be read as an `E`.
template <typename E>
constexpr bool readableAs(EventType type) {
    return visitEventClass(type, []<typename Class>(std::type_identity<Class>, const char *) {
        return std::is_base_of_v<E, Class>;
    });
}

template <typename Member>
struct WatchedClass;
template <typename E>
struct WatchedClass<void (InstancePrivate::*)(E &)> {
    using type = E;
};

template <EventType type, auto watcher>
constexpr CoreWatcher on(Stage stage) {
    using E = typename WatchedClass<decltype(watcher)>::type;
    static_assert(readableAs<E>(type), "a core watcher reads its event as a class it may not be");
    return {type, stage,
            [](InstancePrivate &d, Event &event) { (d.*watcher)(static_cast<E &>(event)); }};
}

using enum EventWatcherPhase;
using D = InstancePrivate;

// In the order an event meets them, by event and then stage. A watcher is registered before any
// addon's, so it runs first in its phase; a dispatch ends after the first handler that filters
// the event, but the steps after the phases run whatever happened in them.
constexpr CoreWatcher coreWatchers[] = {
    // Keys.
    // First of all: everyone after sees the key in the context's own layout.
    on<EventType::Key, &D::prepareKey>(ReservedFirst),
    // A phase before the hotkeys: a toggle reaches neither them nor the engine.
    on<EventType::Key, &D::togglePreedit>(PreInputMethod),
    // Ahead of the engine in its phase: a switching hotkey never reaches it.
    on<EventType::Key, &D::handleSwitchingHotkeys>(InputMethod),
    // After the hotkeys, before the addons of the engine's phase.
    on<EventType::Key, &D::keyToEngine>(InputMethod),
    // Last: only what nothing filtered reaches the engine's filter and the layout's commit.
    on<EventType::Key, &D::afterEngine>(ReservedLast),
    // Filtered or not: the layout's state follows every key, and what it changed is drawn.
    on<EventType::Key, &D::finishKey>(afterPhases),
    // The other input an engine takes: in its phase, before its addons, as for keys.
    on<EventType::VirtualKeyboard, &D::virtualKeyboardToEngine>(InputMethod),
    on<EventType::InvokeAction, &D::actionToEngine>(InputMethod),
    // Focus.
    // First: addons see the context with its engine active.
    on<EventType::FocusIn, &D::focusIn>(ReservedFirst),
    // First: what the client shows is committed before the engine leaves and may clear it.
    on<EventType::FocusOut, &D::commitPreeditOnFocusOut>(ReservedFirst),
    // The engine's phase: addons of earlier phases still see the engine active.
    on<EventType::FocusOut, &D::leaveEngineOnFocusOut>(InputMethod),
    // Reset.
    // First: the core's own bookkeeping is reset before anyone else looks.
    on<EventType::Reset, &D::resetInputState>(ReservedFirst),
    // The engine's phase, as for keys.
    on<EventType::Reset, &D::resetEngine>(InputMethod),
    // Capabilities.
    // First: the old engine leaves before a field turns keyboard-only or back.
    on<EventType::CapabilityAboutToChange, &D::leaveEngineBeforeKeyboardField>(ReservedFirst),
    // First: addons already see the new engine active.
    on<EventType::CapabilityChanged, &D::enterEngineAfterKeyboardField>(ReservedFirst),
    // Switches.
    // First: addons see the new engine active.
    on<EventType::InputContextSwitchInputMethod, &D::handOverEngine>(ReservedFirst),
    // Last: the popup names what everyone settled on.
    on<EventType::InputContextSwitchInputMethod, &D::nameSwitchedInputMethod>(ReservedLast),
    // Last, and later still: the popup waits until the new group settled.
    on<EventType::InputMethodGroupChanged, &D::nameNewGroupLater>(ReservedLast),
    // The user interface.
    // First: no addon can keep an update from the batch.
    on<EventType::InputContextUpdateUI, &D::queueUserInterfaceUpdate>(ReservedFirst),
    // First: no later handler can flush marks of a context that goes.
    on<EventType::InputContextDestroyed, &D::expireUserInterfaceUpdates>(ReservedFirst),
    // First: addons see the user interface of the new mode.
    on<EventType::InputMethodModeChanged, &D::repickUserInterface>(ReservedFirst),
};

// The popups after a focus-in or a group change wait until the switch has settled.
constexpr std::uint64_t popupDelayUsec = 30'000;

// The bits whose change means the field now takes a keyboard layout instead of the input method,
// or the reverse.
constexpr CapabilityFlags keyboardOnlyFlags =
    CapabilityFlags(CapabilityFlag::Password) | CapabilityFlag::DisableInputMethod;

// The "notifications" addon's tip: identifier, application name, icon, summary, body, time-out.
using ShowTip = void(const std::string &, const std::string &, const std::string &,
                     const std::string &, const std::string &, int);
constexpr int tipTimeoutMs = 3000;

bool keyboardOnlyChanged(const CapabilityEvent &event) {
    return event.oldFlags().testAny(keyboardOnlyFlags) !=
           event.newFlags().testAny(keyboardOnlyFlags);
}

bool matchesAny(const Key &key, const KeyList &configured) {
    return std::ranges::any_of(configured,
                               [&key](const Key &hotkey) { return matches(key, hotkey); });
}

} // namespace

void InstancePrivate::registerCoreWatchers() {
    for (const auto &watcher : coreWatchers) {
        if (!watcher.stage) {
            phaseTables(watcher.type).afterPhases = watcher.run;
            continue;
        }
        eventWatchers.push_back(
            watchEvent(watcher.type, *watcher.stage,
                       [this, run = watcher.run](Event &event) { run(*this, event); }));
    }
}

void InstancePrivate::showTip(const std::string &id, const std::string &appName,
                              const std::string &icon, const std::string &summary,
                              const std::string &body, int timeout) {
    if (!notifications) {
        return;
    }
    // An addon of that name without the call must not take the key's dispatch down with it.
    try {
        notifications->callWithSignature<ShowTip>("Notifications::showTip", id, appName, icon,
                                                  summary, body, timeout);
    } catch (const std::runtime_error &error) {
        KEMRO_LOG(Warn) << "No tip shown: " << error.what();
    }
}

void InstancePrivate::leaveEngineBeforeKeyboardField(CapabilityEvent &event) {
    auto *ic = event.inputContext();
    if (ic->hasFocus() && keyboardOnlyChanged(event)) {
        InputContextSwitchInputMethodEvent switched(InputMethodSwitchedReason::CapabilityChanged,
                                                    inputMethod(ic), ic);
        deactivateInputMethod(switched);
    }
}

void InstancePrivate::enterEngineAfterKeyboardField(CapabilityEvent &event) {
    auto *ic = event.inputContext();
    if (ic->hasFocus() && keyboardOnlyChanged(event)) {
        InputContextSwitchInputMethodEvent switched(InputMethodSwitchedReason::CapabilityChanged,
                                                    "", ic);
        activateInputMethod(switched);
    }
}

void InstancePrivate::togglePreedit(KeyEvent &event) {
    if (event.isRelease() || !matchesAny(event.key(), globalConfig.togglePreeditKeys())) {
        return;
    }
    auto *ic = event.inputContext();
    // The capability watchers may delete the context; the dispatch ends then.
    const CallOut<InputContext> context(ic);
    if (!context.run([ic] { ic->setEnablePreedit(!ic->isPreeditEnabled()); })) {
        return;
    }
    showTip("toggle-preedit", tr("Input Method"), "", tr("Preedit"),
            tr(ic->isPreeditEnabled() ? "Preedit enabled" : "Preedit disabled"), tipTimeoutMs);
    event.filterAndAccept();
}

void InstancePrivate::prepareKey(KeyEvent &event) {
    idleSince = now(CLOCK_MONOTONIC);
    translateThroughCustomLayout(event);
    KEMRO_LOGC(keyTrace, Debug) << "KeyEvent: " << event.key() << " rawKey: " << event.rawKey()
                                << " origKey: " << event.origKey()
                                << " Release:" << event.isRelease()
                                << " keycode: " << event.origKey().code();
    if (!event.isRelease()) {
        if (auto *state = inputState(event.inputContext())) {
            state->hideInputMethodInfo();
        }
    }
}

void InstancePrivate::keyToEngine(KeyEvent &event) {
    const auto target = engineOf(event.inputContext());
    keyTarget = {&event, target, generationOf(addonManager)};
    if (target) {
        target.engine->keyEvent(*target.entry, event);
    }
}

void InstancePrivate::virtualKeyboardToEngine(VirtualKeyboardEvent &event) {
    if (const auto target = engineOf(event.inputContext())) {
        target.engine->virtualKeyboardEvent(*target.entry, event);
    }
}

void InstancePrivate::actionToEngine(InvokeActionEvent &event) {
    if (const auto target = engineOf(event.inputContext())) {
        target.engine->invokeAction(*target.entry, event);
    }
}

void InstancePrivate::afterEngine(KeyEvent &event) {
    // The engine that had the key filters it, unless its addon may have gone meanwhile.
    const auto target = keyTarget.event == &event && keyTarget.addons == generationOf(addonManager)
                            ? keyTarget.target
                            : engineOf(event.inputContext());
    if (!target) {
        return;
    }
    // The engine's filter and the receivers of the result may delete the context, which the
    // dispatch watches already; only a key that the context's own layout translated goes back to
    // it.
    const auto &context = *keyContext;
    if (!context.run([&] { target.engine->filterKey(*target.entry, event); })) {
        return;
    }
    owner->emit<Instance::KeyEventResult>(std::as_const(event));
    if (event.isLayoutTranslated() && context.lives()) {
        commitThroughCustomLayout(event);
    }
}

void InstancePrivate::finishKey(KeyEvent &event) {
    keyTarget = {};
    feedCustomLayout(event);
    auto *ic = event.inputContext();
    if (ic->capabilityFlags().test(CapabilityFlag::StrictKeyEventOrder) && !event.isAccepted() &&
        ic->hasPendingEventsStrictOrder()) {
        event.filterAndAccept();
        ic->forwardKey(event.origKey(), event.isRelease(), event.time());
    }
    uiManager.flush();
}

void InstancePrivate::focusIn(InputContextEvent &event) {
    auto *ic = event.inputContext();
    // Each step may reach code that deletes the context, the on-screen keyboard too.
    const CallOut<InputContext> context(ic);
    if (!context.run([&] { resetActiveStateOnFocusIn(ic); }) ||
        !context.run([&] { activateInputMethod(event); })) {
        return;
    }
    if (virtualKeyboardAutoShow && !ic->clientControlVirtualkeyboardShow() &&
        !context.run([ic] { ic->showVirtualKeyboard(); })) {
        return;
    }
    if (globalConfig.showInputMethodInformationWhenFocusIn() &&
        !ic->capabilityFlags().test(CapabilityFlag::DisableInputMethod)) {
        focusInInfoTimer = eventLoop.addTimeEvent(
            CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + popupDelayUsec, 0,
            [this, ref = ic->watch()](EventSourceTime *, std::uint64_t) {
                if (auto *focused = ref.get(); focused && focused->hasFocus()) {
                    showInputMethodInformation(focused);
                }
                return true;
            });
    }
}

void InstancePrivate::commitPreeditOnFocusOut(InputContextEvent &event) {
    auto *ic = event.inputContext();
    if (auto *state = inputState(ic)) {
        state->reset();
    }
    if (!ic->capabilityFlags().test(CapabilityFlag::KeepPreeditOnFocusOut)) {
        if (const auto text = ic->inputPanel().clientPreedit().toStringForCommit(); !text.empty()) {
            ic->commitString(text);
        }
    }
}

void InstancePrivate::leaveEngineOnFocusOut(InputContextEvent &event) {
    auto *ic = event.inputContext();
    lastUnfocusedProgram = ic->program();
    lastUnfocusedContext = ic->watch();
    // The engine or a watcher of its deactivation may delete the context, or take the focus from
    // another one, which then becomes the last unfocused.
    const CallOut<InputContext> context(ic);
    if (!context.run([&] { deactivateInputMethod(event); })) {
        return;
    }
    if (virtualKeyboardAutoHide && !ic->clientControlVirtualkeyboardHide()) {
        ic->hideVirtualKeyboard();
    }
}

void InstancePrivate::resetInputState(InputContextEvent &event) {
    if (auto *state = inputState(event.inputContext())) {
        state->reset();
    }
}

void InstancePrivate::resetEngine(InputContextEvent &event) {
    auto *ic = event.inputContext();
    if (!ic->hasFocus()) {
        return;
    }
    if (const auto target = engineOf(ic)) {
        target.engine->reset(*target.entry, event);
    }
}

void InstancePrivate::handOverEngine(InputContextSwitchInputMethodEvent &event) {
    auto *ic = event.inputContext();
    if (!ic->hasFocus()) {
        return;
    }
    // The old engine or a watcher of its deactivation may delete the context.
    const CallOut<InputContext> context(ic);
    if (context.run([&] { deactivateInputMethod(event); })) {
        activateInputMethod(event);
    }
}

void InstancePrivate::nameSwitchedInputMethod(InputContextSwitchInputMethodEvent &event) {
    auto *ic = event.inputContext();
    if (!ic->hasFocus()) {
        return;
    }
    if (auto *state = inputState(ic)) {
        state->lastSwitchAltTrigger = event.reason() == InputMethodSwitchedReason::AltTrigger;
    }
    if (event.reason() != InputMethodSwitchedReason::CapabilityChanged) {
        announceInputMethod(ic);
    }
}

void InstancePrivate::nameNewGroupLater(Event & /*event*/) {
    groupInfoTimer = eventLoop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + popupDelayUsec,
                                            0, [this](EventSourceTime *, std::uint64_t) {
                                                icManager.foreachFocused([this](InputContext *ic) {
                                                    announceInputMethod(ic);
                                                    return true;
                                                });
                                                return true;
                                            });
}

void InstancePrivate::queueUserInterfaceUpdate(InputContextUpdateUIEvent &event) {
    uiManager.update(event.component(), event.inputContext());
    if (event.immediate()) {
        uiManager.flush();
    } else {
        // One shot, so that many updates in one iteration make one flush.
        uiFlushEvent->setOneShot();
    }
}

void InstancePrivate::expireUserInterfaceUpdates(InputContextEvent &event) {
    uiManager.expire(event.inputContext());
}

void InstancePrivate::repickUserInterface(Event & /*event*/) { uiManager.updateAvailability(); }

void InstancePrivate::resetActiveStateOnFocusIn(InputContext *ic) {
    bool reset = true;
    switch (globalConfig.resetStateWhenFocusIn()) {
    case PropertyPropagatePolicy::All:
        break;
    case PropertyPropagatePolicy::No:
        reset = false;
        break;
    case PropertyPropagatePolicy::Program:
        reset = lastUnfocusedContext.get() != ic &&
                (ic->program().empty() || ic->program() != lastUnfocusedProgram);
        break;
    }
    auto *state = inputState(ic);
    if (!reset || !state || !groupHolds(2)) {
        return;
    }
    const bool active = globalConfig.activeByDefault();
    if (state->isActive() == active) {
        return;
    }
    // First: sharing the change may reach code that deletes the context, and its state.
    setSwitchReason(*state, active ? InputMethodSwitchedReason::Activate
                                   : InputMethodSwitchedReason::Deactivate);
    state->setActive(active);
}

} // namespace kemro
