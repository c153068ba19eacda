// The instance's state, shared by its sources, each one aspect: instance.cpp (construction,
// start-up, shutdown, accessors), instance_dispatch.cpp (the phases an event runs through),
// instance_watchers.cpp (the core watchers),
// instance_switching.cpp (which input method a context uses, and switching it),
// instance_hotkeys.cpp (the switching hotkeys and group navigation), instance_services.cpp (the
// filters, saving, the signal pipe, restarting and the other services),
// instance_defaultgroup.cpp (the first groups and the default focus group), instance_keyboard.cpp
// (keyboard layouts and Compose), and inputstate.cpp (the per-context state).
#pragma once

#include "callout.h"
#include "hotkeys.h"
#include "instanceargument.h"
#include "xkbkeyboard.h"

#include <kemro/core/addonmanager.h>
#include <kemro/core/globalconfig.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputcontextproperty.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/instance.h>
#include <kemro/core/userinterfacemanager.h>
#include <kemro/utils/eventdispatcher.h>
#include <kemro/utils/eventloop.h>
#include <kemro/utils/key.h>
#include <kemro/utils/signals.h>
#include <kemro/utils/trackableobject.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kemro {

class InputMethodEngine;
class InputState;
struct ResolvedInputMethod;

/// What a watcher hands an event to: both, or neither when either is missing.
struct EngineOfContext {
    const InputMethodEntry *entry = nullptr;
    InputMethodEngine *engine = nullptr;

    explicit operator bool() const { return entry && engine; }
};

/// Where the instance's logic lives: here. `Instance`'s public members check what the caller gave
/// and forward to these; the core watchers, the switching, the hotkeys and the input state call
/// these only, never back into `Instance`, so that each path reads in one place.
///
/// Every call out (posting an event, an engine's method, a user interface's, a filter signal, a
/// context's output, which reaches its front end) may delete the context, its input state and its
/// focus group. Whatever a member reads after one it watches through a `CallOut` (callout.h), and
/// it stops at once, touching nothing of them, when the call out says that one is gone. The
/// dispatch does so for the object an event is about, so that a watcher need check only what it
/// reads after its own call outs.
class InstancePrivate {
public:
    explicit InstancePrivate(Instance *owner);

    static InstancePrivate &of(const Instance &instance) { return *instance.d_; }

    /// The handlers of one event type: those of the five phases that a dispatch visits, at their
    /// phase's value, and those of any other value an addon gave, which no dispatch visits; then
    /// the core's step that follows the phases, whether a phase filtered the event or not.
    struct PhaseTables {
        std::array<HandlerTable<EventHandler>, 5> visited;
        std::unordered_map<EventWatcherPhase, HandlerTable<EventHandler>> unvisited;
        void (*afterPhases)(InstancePrivate &d, Event &event) = nullptr;

        HandlerTable<EventHandler> &operator[](EventWatcherPhase phase);
    };

    // Dispatch: instance_dispatch.cpp.
    /// Made on first use.
    PhaseTables &phaseTables(EventType type);
    /// Without the check for reserved phases.
    EventWatcher watchEvent(EventType type, EventWatcherPhase phase, EventHandler handler);
    /// Without the check of the event's class: the core's own events need none.
    bool postEvent(Event &event);

    // The core watchers: instance_watchers.cpp, which registers them from one table in the order
    // an event meets them.
    void registerCoreWatchers();
    void leaveEngineBeforeKeyboardField(CapabilityEvent &event);
    void enterEngineAfterKeyboardField(CapabilityEvent &event);
    void togglePreedit(KeyEvent &event);
    /// Translates the key through the context's own layout, stamps the idle time, traces the key
    /// and, on a press, hides the input method's popup.
    void prepareKey(KeyEvent &event);
    void keyToEngine(KeyEvent &event);
    void virtualKeyboardToEngine(VirtualKeyboardEvent &event);
    void actionToEngine(InvokeActionEvent &event);
    void afterEngine(KeyEvent &event);
    /// After the phases: feeds the context's own layout, forwards a key that must keep its place
    /// behind waiting output, and flushes the user interface.
    void finishKey(KeyEvent &event);
    void focusIn(InputContextEvent &event);
    void commitPreeditOnFocusOut(InputContextEvent &event);
    void leaveEngineOnFocusOut(InputContextEvent &event);
    void resetInputState(InputContextEvent &event);
    void resetEngine(InputContextEvent &event);
    void handOverEngine(InputContextSwitchInputMethodEvent &event);
    void nameSwitchedInputMethod(InputContextSwitchInputMethodEvent &event);
    void nameNewGroupLater(Event &event);
    void queueUserInterfaceUpdate(InputContextUpdateUIEvent &event);
    void expireUserInterfaceUpdates(InputContextEvent &event);
    void repickUserInterface(Event &event);
    /// The focus-in policy may bring the context back to its default active state.
    void resetActiveStateOnFocusIn(InputContext *ic);

    /// The addons to force on and off: configuration first, then the command line.
    std::pair<std::unordered_set<std::string>, std::unordered_set<std::string>> overrideAddons();
    /// Builds the first groups, for the input method manager.
    void buildDefaultGroup(InputMethodManager &manager);

    /// Null only before "inputState" is registered.
    InputState *inputState(InputContext *ic) const;
    /// The entry of `name`, or null for none or "".
    const InputMethodEntry *entry(const std::string &name) const;
    /// Null before the input method manager loaded.
    const InputMethodGroup *currentGroup() const;
    /// Those of the current group; none before it loaded.
    const std::vector<InputMethodGroupItem> &currentItems() const;
    /// The current group holds at least `count` input methods.
    bool groupHolds(std::size_t count) const;

    // Which input method a context uses, and switching it: instance_switching.cpp.
    /// Worked out again only when something that decides it changed; the reference holds until
    /// the next call for the context. Everything below that needs the context's input method
    /// goes through it.
    const ResolvedInputMethod &resolve(InputContext *ic);
    /// The same, for the members that fill in the engine.
    ResolvedInputMethod &resolveForChange(InputContext *ic);
    /// The rule itself, from scratch.
    std::string chooseInputMethod(const InputState *state, bool keyboardOnly) const;
    /// The field takes a keyboard layout only: disabled, or a password the configuration keeps
    /// from input methods.
    bool keyboardOnly(InputContext *ic) const;
    /// The name as `resolve` keeps it.
    const std::string &inputMethod(InputContext *ic);
    const InputMethodEntry *inputMethodEntry(InputContext *ic);
    /// Loads the engine's addon when it is not loaded yet.
    InputMethodEngine *inputMethodEngine(InputContext *ic);
    InputMethodEngine *inputMethodEngine(const std::string &name);
    /// The entry, and the engine loaded on demand.
    EngineOfContext engineOf(InputContext *ic);
    /// The engine only if its addon is loaded already.
    InputMethodEngine *loadedEngine(InputContext *ic);
    bool canTrigger() const;
    bool canAltTrigger(InputContext *ic) const;
    bool canEnumerate(InputContext *ic) const;
    bool canChangeGroup() const;
    /// Brings the context to `active` with `reason`; false with fewer than two input methods.
    bool makeActive(InputContext *ic, bool active, InputMethodSwitchedReason reason);
    bool toggle(InputContext *ic, InputMethodSwitchedReason reason);
    bool trigger(InputContext *ic, bool totallyReleased);
    bool altTrigger(InputContext *ic);
    bool enumerate(InputContext *ic, bool forward);
    void setCurrentInputMethod(InputContext *ic, const std::string &name, bool local);
    void activateInputMethod(InputContextEvent &event);
    void deactivateInputMethod(InputContextEvent &event);
    /// Runs `work` inside a change guard of every focused context.
    void withFocusedGuards(const std::function<void()> &work);
    /// The popup after a switch, when the configuration asks for it.
    void announceInputMethod(InputContext *ic);
    /// The popup, whatever the configuration says.
    void showInputMethodInformation(InputContext *ic);
    /// Calls the "notifications" addon's tip, when that addon exists and offers it.
    void showTip(const std::string &id, const std::string &appName, const std::string &icon,
                 const std::string &summary, const std::string &body, int timeout);

    // The keyboard layouts of the contexts' own: instance_keyboard.cpp.
    /// Before the engines: the key through the layout that the context's input method asks for.
    void translateThroughCustomLayout(KeyEvent &event);
    /// After the engine declined it: the character that layout gives, typed by the core.
    void commitThroughCustomLayout(KeyEvent &event);
    /// After the dispatch: the key's code reaches the layout's state, filtered or not.
    void feedCustomLayout(KeyEvent &event);
    /// On activation: the layout of the new input method, with the display's modifiers.
    void refreshCustomLayout(InputContext *ic);
    /// Forgets every keymap and every context's layout state, as a configuration reload must.
    void resetKeyboardLayouts();

    // The switching hotkeys and the group hand-over: instance_hotkeys.cpp.
    void handleSwitchingHotkeys(KeyEvent &event);
    /// Moves the context's group cursor; the group changes once the modifiers are released.
    void navigateGroup(InputContext *ic, const Key &key, bool forward);
    /// Makes the group at the cursor current; `key` is the last group hotkey.
    void acceptGroupChange(InputContext *ic, const Key &key);
    void connectGroupSignals();
    void groupAboutToChange(const std::string &lastGroupName);
    void groupChanged(const std::string &groupName);

    // The services: instance_services.cpp.
    void save();
    /// Arms the autosave one period ahead, or stops it for a period below 1.
    void rearmAutosave();
    bool autosave(EventSourceTime *source);
    /// Whether more bytes may come: false once the writer is gone.
    bool readSignals();
    void actOnSignal(int signal);
    void reapChildrenLater();

    Instance *owner;
    InstanceArgument arguments;
    bool exiting = false;
    int exitCode = 0;
    bool running = false;
    /// Whether a run of `exec` is over, after which a new one starts unmarked.
    bool execDone = false;
    InputMethodMode inputMethodMode = InputMethodMode::PhysicalKeyboard;
    // The loop outlives every source below and the managers, which make sources on it.
    EventLoop eventLoop;
    EventDispatcher eventDispatcher;
    std::unique_ptr<EventSourceTime> preloadInputMethodEvent;
    std::unique_ptr<EventSource> exitEvent;
    int signalPipe = -1;
    std::unique_ptr<EventSourceIO> signalPipeEvent;
    std::unique_ptr<EventSourceTime> childReaperEvent;
    std::unique_ptr<EventSourceTime> autosaveTimer;
    bool restartRequested = false;
    bool binaryMode = false;
    // The managers: contexts go before the addons that made them, and the input method and user
    // interface managers hold the addon manager.
    InputContextManager icManager;
    AddonManager addonManager;
    InputMethodManager imManager{&addonManager};
    UserInterfaceManager uiManager{&addonManager};
    GlobalConfig globalConfig;
    // Reads the configuration's keymap options; every context's keyboard and Compose state holds
    // its own references to the keymaps and the table, so contexts may outlive it.
    XkbKeyboard keyboard{globalConfig};
    HotkeyLists hotkeyLists{globalConfig};
    // The watchers go before the tables they live in.
    std::unordered_map<EventType, PhaseTables> eventHandlers;
    // The element of `eventHandlers` for keys, once there is one: keys are most of the dispatches,
    // and this reaches them without hashing. An element of an unordered map stays where it is.
    PhaseTables *keyHandlers = nullptr;
    std::vector<EventWatcher> eventWatchers;
    /// The engine that the key being dispatched went to, so that it is found once per key; the
    /// addons' generation tells whether it may have been unloaded since.
    struct KeyTarget {
        const KeyEvent *event = nullptr;
        EngineOfContext target;
        std::uint64_t addons = 0;
    } keyTarget;
    /// The watch that the dispatch of the innermost key keeps over its context, which the core's
    /// key watchers share instead of watching the context again; null outside a key's dispatch.
    const CallOut<InputContext> *keyContext = nullptr;
    std::unique_ptr<EventSource> uiFlushEvent;
    std::uint64_t idleSince;
    SignalAdaptor<Instance::CommitFilter> commitFilterAdaptor{owner};
    SignalAdaptor<Instance::OutputFilter> outputFilterAdaptor{owner};
    SignalAdaptor<Instance::KeyEventResult> keyEventResultAdaptor{owner};
    SignalAdaptor<Instance::CheckUpdate> checkUpdateAdaptor{owner};
    LambdaInputContextPropertyFactory<InputState> inputStateFactory;
    std::vector<ScopedConnection> connections;
    std::unique_ptr<EventSourceTime> groupInfoTimer;
    std::unique_ptr<EventSourceTime> focusInInfoTimer;
    AddonInstance *notifications = nullptr;
    bool virtualKeyboardAutoShow = true;
    bool virtualKeyboardAutoHide = true;
    VirtualKeyboardFunctionMode virtualKeyboardFunctionMode{1};
    /// The current group before the last change, for the tip that names the new one.
    std::string lastGroup;
    std::string lastUnfocusedProgram;
    TrackableObjectReference<InputContext> lastUnfocusedContext;
    /// Gives each resolution whose inputs changed its own generation.
    std::uint64_t resolutions = 0;
    /// For a context without an input state, before "inputState" is registered: worked out on
    /// every call.
    std::unique_ptr<ResolvedInputMethod> stateless;
};

} // namespace kemro
