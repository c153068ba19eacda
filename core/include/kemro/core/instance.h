// Instance, the framework as a host embeds it, and InstanceQuietQuit.
#pragma once

#include <kemro/core/event.h>
#include <kemro/core/export.h>
#include <kemro/core/inputmethodmode.h>
#include <kemro/utils/connectableobject.h>
#include <kemro/utils/handlertable.h>
#include <kemro/utils/keysym.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kemro {

class AddonManager;
class EventDispatcher;
class EventLoop;
class FocusGroup;
class GlobalConfig;
class InputContext;
class InputContextManager;
class InputMethodEngine;
class InputMethodEntry;
class InputMethodManager;
class InstancePrivate;
class Text;
class UserInterfaceManager;

/// Thrown by the constructor when the command line asked for help or the version, or did not
/// parse; the text is already on standard output and nothing was started.
class KEMRO_EXPORT InstanceQuietQuit : public std::exception {
public:
    ~InstanceQuietQuit() override;
    const char *what() const noexcept override;
};

/// When a watcher sees an event. The reserved phases belong to the core.
enum class EventWatcherPhase : std::uint32_t {
    PreInputMethod = 0,
    InputMethod = 1,
    PostInputMethod = 2,
    ReservedFirst = 3,
    ReservedLast = 4,
};

/// What an on-screen keyboard offers. Its values are the keyboards' own: the instance only keeps
/// one for them, 1 at start.
enum class VirtualKeyboardFunctionMode : std::uint32_t {};

using EventHandler = std::function<void(Event &event)>;
/// Destroying it removes the watcher, also from inside the watcher itself.
using EventWatcher = std::unique_ptr<HandlerTableEntry<EventHandler>>;

/// The root object of the framework: it owns the event loop and every manager, carries each event
/// through its watchers, and keeps for every input context which input method it types with.
///
/// A host constructs one with its command line, registers the addon loaders on `addonManager()`
/// and calls `exec`. Everything runs on the thread that does so; other threads hand work over
/// through `eventDispatcher()`. The whole contract, with who owns what and the order of shutdown:
/// docs/addons.md, installed as share/doc/Kemro5/addons.md, section 6.
class KEMRO_EXPORT Instance : public ConnectableObject {
public:
    /// Handlers may rewrite a text before it is committed.
    KEMRO_DECLARE_SIGNAL(Instance, CommitFilter, void(InputContext *, std::string &));
    /// Handlers may rewrite a text before it is shown.
    KEMRO_DECLARE_SIGNAL(Instance, OutputFilter, void(InputContext *, Text &));
    /// A key after its whole dispatch, unless no input method could see it or the engine's filter
    /// deleted its context.
    KEMRO_DECLARE_SIGNAL(Instance, KeyEventResult, void(const KeyEvent &));
    KEMRO_DECLARE_SIGNAL(Instance, CheckUpdate, bool());

    /// Parses the command line; may detach the process and wait the start delay first. Throws
    /// `InstanceQuietQuit`.
    Instance(int argc, char **argv);
    ~Instance() override;

    /// Reads the configuration and loads the addons, input methods and user interface. `exec`
    /// calls it. Throws `std::runtime_error` with the cause when a file it needs is there but
    /// cannot be read.
    void initialize();
    /// Initializes, then runs the loop until `exit`. The exit code, or 1 when the loop failed.
    /// Throws as `initialize` does.
    int exec();
    void exit();
    /// Before `exec` runs the loop it only marks the instance: `exec` then returns the code
    /// right after initializing.
    void exit(int exitCode);
    bool exiting() const;
    bool isRunning() const;
    void setRunning(bool running);
    /// Reads the configuration again and applies it. A file that cannot be read throws before the
    /// loop runs; while it runs, it is logged and the configuration stays as it was.
    void reloadConfig();
    bool willTryReplace() const;
    bool exitWhenMainDisplayDisconnected() const;
    static const char *version();

    /// Runs `handler` for every event of `type` in `phase`, after the handlers registered before.
    /// Throws `std::invalid_argument` for the reserved phases.
    [[nodiscard]] EventWatcher watchEvent(EventType type, EventWatcherPhase phase,
                                          EventHandler handler);
    /// Runs the watchers of the event: reserved-first, pre, input method, post, reserved-last,
    /// stopping once the event is filtered. Whether it was accepted; false while exiting.
    bool postEvent(Event &event);
    bool postEvent(Event &event) const;
    void flushUI();

    EventLoop &eventLoop();
    EventDispatcher &eventDispatcher();
    InputContextManager &inputContextManager();
    AddonManager &addonManager();
    InputMethodManager &inputMethodManager();
    const InputMethodManager &inputMethodManager() const;
    UserInterfaceManager &userInterfaceManager();
    GlobalConfig &globalConfig();
    InstancePrivate *privateData();
    InputContext *mostRecentInputContext();
    InputContext *lastFocusedInputContext();
    /// The engine of the context's input method, loading its addon when needed; or null.
    InputMethodEngine *inputMethodEngine(InputContext *ic);
    InputMethodEngine *inputMethodEngine(const std::string &name);
    const InputMethodEntry *inputMethodEntry(InputContext *ic);
    /// The unique name of the input method's entry, so `name` itself; or "" without an entry.
    std::string addonForInputMethod(const std::string &name);
    std::string currentUI();

    /// The text after the commit filters; input contexts commit that.
    std::string commitFilter(InputContext *ic, const std::string &text);
    /// The text after the output filters, with the preedit of a password field masked unless
    /// configured otherwise.
    Text outputFilter(InputContext *ic, const Text &text);

    /// Saves the group profile and every loaded addon.
    void save();

    /// Takes the read end of the host's signal pipe, to which its signal handlers write one byte,
    /// the signal number, per signal. Interrupt, quit, terminate and the CPU limit end the loop
    /// with 0, the first user signal reloads the configuration, and a child signal reaps the
    /// finished children two seconds later. The pipe stays the host's.
    void setSignalPipe(int fd);
    /// Acts on every byte waiting in the signal pipe.
    void handleSignal();

    /// The host can start itself again, so `restart` may end the loop for it.
    void setBinaryMode();
    /// In binary mode, when no loaded addon forbids it.
    bool canRestart() const;
    /// Ends the loop with 0 and asks the host to start again, when it can.
    void restart();
    bool isRestartRequested() const;

    /// Whether newer addons, input methods or anything a watcher knows of are installed.
    bool checkUpdate() const;
    /// Starts the configuration tool, detached.
    void configure();
    void configureAddon(const std::string &addon);
    void configureInputMethod(const std::string &name);
    /// Picks up newly installed addons and input methods.
    void refresh();
    /// Makes the addon read its configuration again, when it is loaded.
    void reloadAddonConfig(const std::string &addon);

    InputMethodMode inputMethodMode() const;
    /// Lets the user interface of the new mode take over.
    void setInputMethodMode(InputMethodMode mode);
    /// Whether a focus-in shows the on-screen keyboard; on by default.
    bool virtualKeyboardAutoShow() const;
    void setVirtualKeyboardAutoShow(bool autoShow);
    /// Whether a focus-out hides the on-screen keyboard; on by default.
    bool virtualKeyboardAutoHide() const;
    void setVirtualKeyboardAutoHide(bool autoHide);
    VirtualKeyboardFunctionMode virtualKeyboardFunctionMode() const;
    void setVirtualKeyboardFunctionMode(VirtualKeyboardFunctionMode mode);

    /// The current group holds at least two input methods.
    bool canTrigger() const;
    bool canAltTrigger(InputContext *ic) const;
    bool canEnumerate(InputContext *ic) const;
    bool canChangeGroup() const;
    /// Of the most recent context: 0 without one, 1 inactive, 2 active.
    int state();
    /// The input method of the most recent context, or "".
    std::string currentInputMethod();
    /// The unique name of the input method that the context types with now, or "".
    std::string inputMethod(InputContext *ic);
    std::string inputMethodIcon(InputContext *ic);
    std::string inputMethodLabel(InputContext *ic);

    // Without a context these act on the most recent one and report its switch. With a context
    // they rely on the caller to report it, except `setCurrentInputMethod`.
    void activate();
    bool activate(InputContext *ic);
    void deactivate();
    bool deactivate(InputContext *ic);
    void toggle();
    bool toggle(InputContext *ic, InputMethodSwitchedReason reason);
    bool trigger(InputContext *ic, bool totallyReleased);
    bool altTrigger(InputContext *ic);
    void enumerate(bool forward);
    bool enumerate(InputContext *ic, bool forward);
    bool enumerateGroup(bool forward);
    void setCurrentInputMethod(const std::string &name);
    /// With `local`, only `ic` changes; otherwise the group's default input method does.
    void setCurrentInputMethod(InputContext *ic, const std::string &name, bool local);
    /// Replaces the groups by the default ones.
    void resetInputMethodList();

    /// Hands the context to the engine of its input method, or takes it away.
    void activateInputMethod(InputContextEvent &event);
    void deactivateInputMethod(InputContextEvent &event);

    /// Names the context's input method in its input panel for a second, when configured to.
    void showInputMethodInformation(InputContext *ic);
    void showCustomInputMethodInformation(InputContext *ic, const std::string &text);

    /// A front end reports the keyboard of `display`. A change drops the keymaps made with the
    /// earlier values, and the layouts of the contexts that may use them are made again.
    void setXkbParameters(const std::string &display, const std::string &rules,
                          const std::string &model, const std::string &options);
    /// The modifiers that `display` reports held, latched and locked, for the contexts' own
    /// layouts.
    void updateXkbStateMask(const std::string &display, std::uint32_t depressedMods,
                            std::uint32_t latchedMods, std::uint32_t lockedMods);
    void clearXkbStateMask(const std::string &display);

    /// What the process locale's Compose table makes of `keyval` in the context's sequence:
    /// 0 when Compose does not handle the key, the code point of the composed character, or
    /// all bits set when it took the key without output.
    std::uint32_t processCompose(InputContext *ic, KeySym keyval);
    /// "" when Compose does not handle the key, no value when it took the key without output,
    /// otherwise the composed text.
    std::optional<std::string> processComposeString(InputContext *ic, KeySym keyval);
    bool isComposing(InputContext *ic);
    /// Forgets the context's sequence in progress.
    void resetCompose(InputContext *ic);

    /// The first focus group with the best positive score for the display hint, or null.
    FocusGroup *defaultFocusGroup(const std::string &displayHint = {});

private:
    friend class InstancePrivate;

    std::unique_ptr<InstancePrivate> d_;
};

} // namespace kemro
