// The instance's event dispatch and the core's own watchers: the engine hand-over on keys, focus,
// resets, switches and capability changes, the toggle-preedit key, the information popups and the
// routing of user interface updates.

#include "inputstate.h"
#include "instanceprivate.h"
#include "keytrace.h"

#include <kemro/core/addoninstance.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/text.h>
#include <kemro/utils/i18n.h>
#include <kemro/utils/log.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <stdexcept>

namespace kemro {

namespace {

// Reserved-first runs first and reserved-last last, around the three public phases.
constexpr std::array dispatchOrder = {
    EventWatcherPhase::ReservedFirst, EventWatcherPhase::PreInputMethod,
    EventWatcherPhase::InputMethod,   EventWatcherPhase::PostInputMethod,
    EventWatcherPhase::ReservedLast,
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

std::string tr(const char *message) { return translateDomain(frameworkDomain, message); }

bool keyboardOnlyChanged(const CapabilityEvent &event) {
    return event.oldFlags().testAny(keyboardOnlyFlags) !=
           event.newFlags().testAny(keyboardOnlyFlags);
}

bool matchesAny(const Key &key, const KeyList &configured) {
    return std::ranges::any_of(configured, [&key](const Key &hotkey) { return key.check(hotkey); });
}

/// A watcher that hands the event to the engine of its context's input method, when there is one.
template <typename E, typename Call>
EventHandler toEngine(Instance *q, Call call) {
    return [q, call](Event &event) {
        auto &typed = static_cast<E &>(event);
        const auto *entry = q->inputMethodEntry(typed.inputContext());
        auto *engine = q->inputMethodEngine(typed.inputContext());
        if (entry && engine) {
            call(*engine, *entry, typed);
        }
    };
}

} // namespace

EventWatcher InstancePrivate::watchEvent(EventType type, EventWatcherPhase phase,
                                         EventHandler handler) {
    return eventHandlers[type][phase].add(std::move(handler));
}

EventWatcher Instance::watchEvent(EventType type, EventWatcherPhase phase, EventHandler handler) {
    if (phase == EventWatcherPhase::ReservedFirst || phase == EventWatcherPhase::ReservedLast) {
        throw std::invalid_argument("Reserved Phase is only for internal use");
    }
    return d_->watchEvent(type, phase, std::move(handler));
}

bool Instance::postEvent(Event &event) { return std::as_const(*this).postEvent(event); }

bool Instance::postEvent(Event &event) const { return d_->postEvent(event); }

bool InstancePrivate::postEvent(Event &event) const {
    if (exiting) {
        return false;
    }
    const auto tables = eventHandlers.find(event.type());
    if (tables == eventHandlers.end()) {
        return event.isAccepted();
    }
    for (const auto phase : dispatchOrder) {
        const auto table = tables->second.find(phase);
        if (table == tables->second.end()) {
            continue;
        }
        bool filtered = false;
        for (const auto &handler : table->second.view()) {
            // A copy: the handler may remove itself, which destroys the original.
            auto call = handler;
            call(event);
            if (event.filtered()) {
                filtered = true;
                break;
            }
        }
        if (filtered) {
            break;
        }
    }
    if (event.type() == EventType::Key) {
        auto &keyEvent = static_cast<KeyEvent &>(event);
        auto *self = const_cast<InstancePrivate *>(this);
        self->feedCustomLayout(keyEvent);
        auto *ic = keyEvent.inputContext();
        if (ic->capabilityFlags().test(CapabilityFlag::StrictKeyEventOrder) &&
            !keyEvent.isAccepted() && ic->hasPendingEventsStrictOrder()) {
            keyEvent.filterAndAccept();
            ic->forwardKey(keyEvent.origKey(), keyEvent.isRelease(), keyEvent.time());
        }
        self->uiManager.flush();
    }
    return event.isAccepted();
}

void Instance::flushUI() { d_->uiManager.flush(); }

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

void InstancePrivate::registerCoreWatchers() {
    auto *q = owner;
    const auto add = [this](EventType type, EventWatcherPhase phase, EventHandler handler) {
        eventWatchers.push_back(watchEvent(type, phase, std::move(handler)));
    };
    using enum EventWatcherPhase;

    // 1, 2: a field that becomes or stops being keyboard-only switches engines around the change.
    add(EventType::CapabilityAboutToChange, ReservedFirst, [q](Event &event) {
        auto &change = static_cast<CapabilityEvent &>(event);
        auto *ic = change.inputContext();
        if (ic->hasFocus() && keyboardOnlyChanged(change)) {
            InputContextSwitchInputMethodEvent switched(
                InputMethodSwitchedReason::CapabilityChanged, q->inputMethod(ic), ic);
            q->deactivateInputMethod(switched);
        }
    });
    add(EventType::CapabilityChanged, ReservedFirst, [q](Event &event) {
        auto &change = static_cast<CapabilityEvent &>(event);
        auto *ic = change.inputContext();
        if (ic->hasFocus() && keyboardOnlyChanged(change)) {
            InputContextSwitchInputMethodEvent switched(
                InputMethodSwitchedReason::CapabilityChanged, "", ic);
            q->activateInputMethod(switched);
        }
    });

    // 3: the switching hotkeys.
    add(EventType::Key, InputMethod,
        [this](Event &event) { handleSwitchingHotkeys(static_cast<KeyEvent &>(event)); });

    // 4: the toggle-preedit key.
    add(EventType::Key, PreInputMethod, [this](Event &event) {
        auto &keyEvent = static_cast<KeyEvent &>(event);
        if (keyEvent.isRelease() || !matchesAny(keyEvent.key(), globalConfig.togglePreeditKeys())) {
            return;
        }
        auto *ic = keyEvent.inputContext();
        ic->setEnablePreedit(!ic->isPreeditEnabled());
        showTip("toggle-preedit", tr("Input Method"), "", tr("Preedit"),
                tr(ic->isPreeditEnabled() ? "Preedit enabled" : "Preedit disabled"), tipTimeoutMs);
        keyEvent.filterAndAccept();
    });

    // 5: idle time, the context's own layout, the trace, and the popup ends on a press.
    add(EventType::Key, ReservedFirst, [this](Event &event) {
        auto &keyEvent = static_cast<KeyEvent &>(event);
        idleSince = now(CLOCK_MONOTONIC);
        translateThroughCustomLayout(keyEvent);
        KEMRO_LOGC(keyTrace, Debug)
            << "KeyEvent: " << keyEvent.key() << " rawKey: " << keyEvent.rawKey()
            << " origKey: " << keyEvent.origKey() << " Release:" << keyEvent.isRelease()
            << " keycode: " << keyEvent.origKey().code();
        if (!keyEvent.isRelease()) {
            if (auto *state = inputState(keyEvent.inputContext())) {
                state->hideInputMethodInfo();
            }
        }
    });

    // 6, 7, 8: the engine of the context's input method.
    add(EventType::Key, InputMethod,
        toEngine<KeyEvent>(q, [](auto &engine, const auto &entry, auto &typed) {
            engine.keyEvent(entry, typed);
        }));
    add(EventType::VirtualKeyboard, InputMethod,
        toEngine<VirtualKeyboardEvent>(q, [](auto &engine, const auto &entry, auto &typed) {
            engine.virtualKeyboardEvent(entry, typed);
        }));
    add(EventType::InvokeAction, InputMethod,
        toEngine<InvokeActionEvent>(q, [](auto &engine, const auto &entry, auto &typed) {
            engine.invokeAction(entry, typed);
        }));

    // 9: what no one filtered goes past the engine's filter.
    add(EventType::Key, ReservedLast, [this, q](Event &event) {
        auto &keyEvent = static_cast<KeyEvent &>(event);
        const auto *entry = q->inputMethodEntry(keyEvent.inputContext());
        auto *engine = q->inputMethodEngine(keyEvent.inputContext());
        if (!entry || !engine) {
            return;
        }
        engine->filterKey(*entry, keyEvent);
        q->emit<Instance::KeyEventResult>(std::as_const(keyEvent));
        commitThroughCustomLayout(keyEvent);
    });

    // 10: focus in.
    add(EventType::FocusIn, ReservedFirst, [this, q](Event &event) {
        auto *ic = static_cast<InputContextEvent &>(event).inputContext();
        resetActiveStateOnFocusIn(ic);
        q->activateInputMethod(static_cast<InputContextEvent &>(event));
        if (virtualKeyboardAutoShow && !ic->clientControlVirtualkeyboardShow()) {
            ic->showVirtualKeyboard();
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
    });

    // 11, 12: focus out keeps what the client shows as typed, then leaves the engine.
    add(EventType::FocusOut, ReservedFirst, [this](Event &event) {
        auto *ic = static_cast<InputContextEvent &>(event).inputContext();
        if (auto *state = inputState(ic)) {
            state->reset();
        }
        if (!ic->capabilityFlags().test(CapabilityFlag::KeepPreeditOnFocusOut)) {
            if (const auto text = ic->inputPanel().clientPreedit().toStringForCommit();
                !text.empty()) {
                ic->commitString(text);
            }
        }
    });
    add(EventType::FocusOut, InputMethod, [this, q](Event &event) {
        auto *ic = static_cast<InputContextEvent &>(event).inputContext();
        lastUnfocusedProgram = ic->program();
        lastUnfocusedContext = ic->watch();
        q->deactivateInputMethod(static_cast<InputContextEvent &>(event));
        if (virtualKeyboardAutoHide && !ic->clientControlVirtualkeyboardHide()) {
            ic->hideVirtualKeyboard();
        }
    });

    // 13, 14: reset.
    add(EventType::Reset, ReservedFirst, [this](Event &event) {
        if (auto *state = inputState(static_cast<InputContextEvent &>(event).inputContext())) {
            state->reset();
        }
    });
    add(EventType::Reset, InputMethod, [q](Event &event) {
        auto &resetEvent = static_cast<InputContextEvent &>(event);
        auto *ic = resetEvent.inputContext();
        if (!ic->hasFocus()) {
            return;
        }
        const auto *entry = q->inputMethodEntry(ic);
        auto *engine = q->inputMethodEngine(ic);
        if (entry && engine) {
            engine->reset(*entry, resetEvent);
        }
    });

    // 15, 16: a switch moves the context from the old engine to the new one and names it.
    add(EventType::InputContextSwitchInputMethod, ReservedFirst, [q](Event &event) {
        auto &switched = static_cast<InputContextSwitchInputMethodEvent &>(event);
        if (switched.inputContext()->hasFocus()) {
            q->deactivateInputMethod(switched);
            q->activateInputMethod(switched);
        }
    });
    add(EventType::InputContextSwitchInputMethod, ReservedLast, [this, q](Event &event) {
        auto &switched = static_cast<InputContextSwitchInputMethodEvent &>(event);
        auto *ic = switched.inputContext();
        if (!ic->hasFocus()) {
            return;
        }
        if (auto *state = inputState(ic)) {
            state->lastSwitchAltTrigger =
                switched.reason() == InputMethodSwitchedReason::AltTrigger;
        }
        if (switched.reason() != InputMethodSwitchedReason::CapabilityChanged) {
            q->showInputMethodInformation(ic);
        }
    });

    // 17: a new group is named in every focused context.
    add(EventType::InputMethodGroupChanged, ReservedLast, [this, q](Event &) {
        groupInfoTimer =
            eventLoop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + popupDelayUsec, 0,
                                   [this, q](EventSourceTime *, std::uint64_t) {
                                       icManager.foreachFocused([q](InputContext *ic) {
                                           q->showInputMethodInformation(ic);
                                           return true;
                                       });
                                       return true;
                                   });
    });

    // 18, 19, 20: the user interface.
    add(EventType::InputContextUpdateUI, ReservedFirst, [this](Event &event) {
        auto &update = static_cast<InputContextUpdateUIEvent &>(event);
        uiManager.update(update.component(), update.inputContext());
        if (update.immediate()) {
            uiManager.flush();
        } else {
            // One shot, so that many updates in one iteration make one flush.
            uiFlushEvent->setOneShot();
        }
    });
    add(EventType::InputContextDestroyed, ReservedFirst, [this](Event &event) {
        uiManager.expire(static_cast<InputContextEvent &>(event).inputContext());
    });
    add(EventType::InputMethodModeChanged, ReservedFirst,
        [this](Event &) { uiManager.updateAvailability(); });
}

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
    state->setActive(active);
    setSwitchReason(*state, active ? InputMethodSwitchedReason::Activate
                                   : InputMethodSwitchedReason::Deactivate);
}

} // namespace kemro
