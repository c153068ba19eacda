// The instance: construction, start-up, running, shutdown and the accessors. Its other aspects:
// instance_defaultgroup.cpp, instance_dispatch.cpp, instance_hotkeys.cpp, instance_keyboard.cpp,
// instance_services.cpp, instance_switching.cpp, instance_watchers.cpp.

#include "configfile.h"
#include "inputstate.h"
#include "instanceprivate.h"

#include <kemro/config/configuration.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/version.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

namespace kemro {

namespace {

// The input methods that start-up will most likely need are loaded this long after it.
constexpr std::uint64_t preloadDelayUsec = 1'000'000;

/// Leaves the terminal and the process group, so that the caller's shell gets its prompt back.
void detachAsDaemon() {
    if (const pid_t child = fork(); child > 0) {
        waitpid(child, nullptr, 0);
        std::exit(0);
    }
    setsid();
    constexpr std::array signals = {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTTOU, SIGTTIN, SIGCHLD};
    std::array<struct sigaction, signals.size()> previous{};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        sigaction(signals[i], &ignore, &previous[i]);
    }
    if (fork() > 0) {
        std::exit(0);
    }
    if (chdir("/") != 0) {
        KEMRO_LOG(Warn) << "Could not change to /";
    }
    for (std::size_t i = 0; i < signals.size(); ++i) {
        sigaction(signals[i], &previous[i], nullptr);
    }
}

template <typename Set>
std::string setToString(const Set &names) {
    std::string text = "{";
    const char *separator = "";
    for (const auto &name : names) {
        text.append(separator).append(name);
        separator = ", ";
    }
    return text + "}";
}

} // namespace

InstanceQuietQuit::~InstanceQuietQuit() = default;

const char *InstanceQuietQuit::what() const noexcept { return "quiet quit"; }

InstancePrivate::InstancePrivate(Instance *owner)
    : owner(owner), idleSince(now(CLOCK_MONOTONIC)),
      inputStateFactory([this](InputContext &ic) { return new InputState(this, &ic); }),
      stateless(std::make_unique<ResolvedInputMethod>()) {}

std::pair<std::unordered_set<std::string>, std::unordered_set<std::string>>
InstancePrivate::overrideAddons() {
    std::unordered_set<std::string> enabled(globalConfig.enabledAddons().begin(),
                                            globalConfig.enabledAddons().end());
    std::unordered_set<std::string> disabled;
    const auto move = [](auto &from, auto &to, const std::string &name) {
        from.erase(name);
        to.insert(name);
    };
    for (const auto &name : globalConfig.disabledAddons()) {
        move(enabled, disabled, name);
    }
    for (const auto &name : arguments.enableList) {
        move(disabled, enabled, name);
    }
    for (const auto &name : arguments.disableList) {
        move(enabled, disabled, name);
    }
    return {std::move(enabled), std::move(disabled)};
}

InputState *InstancePrivate::inputState(InputContext *ic) const {
    return static_cast<InputState *>(ic->property(&inputStateFactory));
}

const InputMethodEntry *InstancePrivate::entry(const std::string &name) const {
    return name.empty() ? nullptr : imManager.entry(name);
}

Instance::Instance(int argc, char **argv) {
    InstanceArgument arguments;
    arguments.parseOption(argc, argv);
    if (arguments.quietQuit) {
        throw InstanceQuietQuit();
    }
    if (arguments.runAsDaemon) {
        detachAsDaemon();
    }
    if (arguments.startDelay > 0) {
        sleep(static_cast<unsigned>(arguments.startDelay));
    }
    d_ = std::make_unique<InstancePrivate>(this);
    d_->arguments = std::move(arguments);
    d_->eventDispatcher.attach(&d_->eventLoop);
    d_->addonManager.setInstance(this);
    d_->addonManager.setAddonOptions(d_->arguments.addonOptions);
    d_->icManager.setInstance(this);
    d_->connectGroupSignals();
    d_->registerCoreWatchers();
    d_->uiFlushEvent = d_->eventLoop.addDeferEvent([this](EventSource *) {
        d_->uiManager.flush();
        return true;
    });
    d_->uiFlushEvent->setEnabled(false);
}

Instance::~Instance() {
    d_->icManager.finalize();
    d_->addonManager.unload();
    d_->notifications = nullptr;
    d_->icManager.setInstance(nullptr);
}

void Instance::initialize() {
    auto &d = *d_;
    if (!d.arguments.uiName.empty()) {
        d.arguments.enableList.push_back(d.arguments.uiName);
    }
    reloadConfig();
    if (!d.inputStateFactory.registered()) {
        d.icManager.registerProperty("inputState", &d.inputStateFactory);
    }
    auto [enabled, disabled] = d.overrideAddons();
    KEMRO_LOG(Info) << "Override Enabled Addons: " << setToString(enabled);
    KEMRO_LOG(Info) << "Override Disabled Addons: " << setToString(disabled);
    d.addonManager.load(enabled, disabled);
    if (d.exiting) {
        return;
    }
    d.imManager.load([&d](InputMethodManager &manager) { d.buildDefaultGroup(manager); });
    d.uiManager.load(d.arguments.uiName);
    if (!d.imManager.entry("keyboard-us")) {
        KEMRO_LOG(Error) << "Couldn't find keyboard-us";
    }
    d.preloadInputMethodEvent =
        d.eventLoop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + preloadDelayUsec, 0,
                                 [&d](EventSourceTime *, std::uint64_t) {
                                     if (d.exiting || !d.globalConfig.preloadInputMethod()) {
                                         return false;
                                     }
                                     const auto &group = d.imManager.currentGroup();
                                     const auto preload = [&d](const std::string &name) {
                                         if (const auto *entry = d.entry(name)) {
                                             d.addonManager.addon(entry->addon(), true);
                                         }
                                     };
                                     if (!group.inputMethodList().empty()) {
                                         preload(group.inputMethodList().front().name());
                                     }
                                     preload(group.defaultInputMethod());
                                     return false;
                                 });
    d.exitEvent = d.eventLoop.addExitEvent([&d](EventSource *) {
        KEMRO_LOG(Debug) << "Running save...";
        d.save();
        return false;
    });
    d.notifications = d.addonManager.addon("notifications", true);
}

int Instance::exec() {
    auto &d = *d_;
    // An exit asked for before the first run holds; a later run starts afresh.
    if (d.execDone) {
        d.exiting = false;
        d.exitCode = 0;
    }
    d.execDone = true;
    initialize();
    if (d.exiting) {
        return d.exitCode;
    }
    d.running = true;
    const bool ok = d.eventLoop.exec();
    d.running = false;
    return ok ? d.exitCode : 1;
}

void Instance::exit() { exit(0); }

void Instance::exit(int exitCode) {
    d_->exiting = true;
    d_->exitCode = exitCode;
    if (d_->running) {
        d_->eventLoop.exit();
    }
}

bool Instance::exiting() const { return d_->exiting; }

bool Instance::isRunning() const { return d_->running; }

void Instance::setRunning(bool running) { d_->running = running; }

void Instance::reloadConfig() {
    auto &d = *d_;
    RawConfig config;
    std::string path = GlobalConfig::fileName;
    try {
        auto file = openConfigFile(StandardPath::Type::PkgConfig, GlobalConfig::fileName);
        if (file.isValid()) {
            path = file.path();
        }
        config = readConfigFile(std::move(file));
    } catch (const std::exception &error) {
        // At start-up the caller learns why the instance cannot start; a running one keeps going
        // with what it has.
        if (!d.running) {
            throw;
        }
        KEMRO_LOG(Error) << error.what();
        return;
    }
    {
        const ConfigFileScope file(path);
        d.globalConfig.load(config);
    }
    KEMRO_LOG(Debug) << "Trigger Key: " << Key::keyListToString(d.globalConfig.triggerKeys());
    d.icManager.setPropertyPropagatePolicy(d.globalConfig.shareInputState());
    if (const bool preedit = d.globalConfig.preeditEnabledByDefault();
        preedit != d.icManager.isPreeditEnabledByDefault()) {
        d.icManager.setPreeditEnabledByDefault(preedit);
        d.icManager.foreach ([preedit](InputContext *ic) {
            ic->setEnablePreedit(preedit);
            return true;
        });
    }
    d.resetKeyboardLayouts();
    if (d.running) {
        GlobalConfigReloadedEvent event;
        postEvent(event);
    }
    d.rearmAutosave();
}

bool Instance::willTryReplace() const { return d_->arguments.tryReplace; }

bool Instance::exitWhenMainDisplayDisconnected() const {
    return d_->arguments.exitWhenMainDisplayDisconnected;
}

const char *Instance::version() { return KEMRO_VERSION_STRING; }

EventLoop &Instance::eventLoop() { return d_->eventLoop; }

EventDispatcher &Instance::eventDispatcher() { return d_->eventDispatcher; }

InputContextManager &Instance::inputContextManager() { return d_->icManager; }

AddonManager &Instance::addonManager() { return d_->addonManager; }

InputMethodManager &Instance::inputMethodManager() { return d_->imManager; }

const InputMethodManager &Instance::inputMethodManager() const { return d_->imManager; }

UserInterfaceManager &Instance::userInterfaceManager() { return d_->uiManager; }

GlobalConfig &Instance::globalConfig() { return d_->globalConfig; }

InstancePrivate *Instance::privateData() { return d_.get(); }

InputContext *Instance::mostRecentInputContext() { return d_->icManager.mostRecentInputContext(); }

InputContext *Instance::lastFocusedInputContext() {
    return d_->icManager.lastFocusedInputContext();
}

InputMethodEngine *Instance::inputMethodEngine(InputContext *ic) {
    return d_->inputMethodEngine(ic);
}

InputMethodEngine *Instance::inputMethodEngine(const std::string &name) {
    return d_->inputMethodEngine(name);
}

const InputMethodEntry *Instance::inputMethodEntry(InputContext *ic) {
    return d_->inputMethodEntry(ic);
}

std::string Instance::addonForInputMethod(const std::string &name) {
    const auto *entry = d_->entry(name);
    return entry ? entry->uniqueName() : std::string();
}

std::string Instance::currentUI() { return d_->uiManager.currentUI(); }

InputMethodMode Instance::inputMethodMode() const { return d_->inputMethodMode; }

} // namespace kemro
