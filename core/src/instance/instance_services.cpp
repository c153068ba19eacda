// The instance's services: the commit and output filters, saving and the autosave, the signal
// pipe, restarting, update checks, the configuration tool, refreshing the addons and input
// methods, and the input method mode with the on-screen keyboard flags.

#include "instanceprivate.h"

#include <kemro/core/addoninstance.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/text.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/log.h>
#include <kemro/utils/misc.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/utf8.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace kemro {

namespace {

constexpr std::uint64_t usecPerMinute = 60'000'000;
// An autosave waits for a minute without keys; until then it looks again every two minutes.
constexpr std::uint64_t idleBeforeAutosaveUsec = 59'999'999;
constexpr std::uint64_t autosaveRetryUsec = 120'000'000;
// Several children that end close together are reaped in one pass.
constexpr std::uint64_t reapDelayUsec = 2'000'000;
constexpr std::uint64_t autosaveAccuracyUsec = 60'000'000;

constexpr std::string_view bullet = "\u2022";

/// One bullet per character, shown but never committed, and no cursor.
Text masked(const Text &text) {
    Text result;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const auto &segment = text.stringAt(i);
        std::string bullets;
        for (auto n = kemro_utf8_strnlen(segment.data(), segment.size()); n > 0; --n) {
            bullets += bullet;
        }
        result.append(std::move(bullets), text.formatAt(i) | TextFormatFlag::NoCommit);
    }
    result.setCursor(-1);
    return result;
}

bool isPreeditOf(const Text &text, const InputContext &ic) {
    const auto &panel = ic.inputPanel();
    return &text == &panel.clientPreedit() || &text == &panel.preedit();
}

} // namespace

std::string Instance::commitFilter(InputContext *ic, const std::string &text) {
    auto result = text;
    emit<Instance::CommitFilter>(ic, result);
    return result;
}

Text Instance::outputFilter(InputContext *ic, const Text &text) {
    // Decided before the filters, which may delete the context, and the text with it when it is
    // the context's own.
    const bool secret = isPreeditOf(text, *ic) && !d_->globalConfig.showPreeditForPassword() &&
                        ic->capabilityFlags().test(CapabilityFlag::Password);
    auto result = text;
    emit<Instance::OutputFilter>(ic, result);
    return secret ? masked(result) : result;
}

void Instance::save() { d_->save(); }

void InstancePrivate::save() {
    idleSince = now(CLOCK_MONOTONIC);
    imManager.save();
    addonManager.saveAll();
}

void InstancePrivate::rearmAutosave() {
    const int period = globalConfig.autoSavePeriod();
    if (period < 1) {
        if (autosaveTimer) {
            autosaveTimer->setEnabled(false);
        }
        return;
    }
    if (!autosaveTimer) {
        autosaveTimer = eventLoop.addTimeEvent(
            CLOCK_MONOTONIC, now(CLOCK_MONOTONIC), autosaveAccuracyUsec,
            [this](EventSourceTime *source, std::uint64_t) { return autosave(source); });
    }
    // In 64 bits: a day's period in microseconds does not fit in an int.
    autosaveTimer->setNextInterval(static_cast<std::uint64_t>(period) * usecPerMinute);
    autosaveTimer->setOneShot();
}

bool InstancePrivate::autosave(EventSourceTime *source) {
    if (exiting) {
        return true;
    }
    const auto current = now(CLOCK_MONOTONIC);
    if (idleSince < current && current - idleSince > idleBeforeAutosaveUsec) {
        KEMRO_LOG(Info) << "Running autosave...";
        save();
        KEMRO_LOG(Info) << "End autosave";
        if (const int period = globalConfig.autoSavePeriod(); period > 0) {
            source->setNextInterval(static_cast<std::uint64_t>(period) * usecPerMinute);
            source->setOneShot();
        }
    } else {
        source->setNextInterval(autosaveRetryUsec);
        source->setOneShot();
    }
    return true;
}

void Instance::setSignalPipe(int fd) {
    auto &d = *d_;
    d.signalPipe = fd;
    d.signalPipeEvent.reset();
    d.signalPipeEvent = d.eventLoop.addIOEvent(
        fd, IOEventFlag::Readable,
        // Off once the writer is gone: the pipe would report the end of file in every iteration.
        [&d](EventSourceIO *, int, IOEventFlags) { return d.readSignals(); });
}

void Instance::handleSignal() {
    if (!d_->readSignals() && d_->signalPipeEvent) {
        d_->signalPipeEvent->setEnabled(false);
    }
}

bool InstancePrivate::readSignals() {
    for (;;) {
        unsigned char signal = 0;
        const auto count = fs::safeRead(signalPipe, &signal, 1);
        if (count <= 0) {
            return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        actOnSignal(signal);
    }
}

void InstancePrivate::actOnSignal(int signal) {
    switch (signal) {
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGXCPU:
        owner->exit(0);
        break;
    case SIGUSR1:
        owner->reloadConfig();
        break;
    case SIGCHLD:
        reapChildrenLater();
        break;
    default:
        break;
    }
}

void InstancePrivate::reapChildrenLater() {
    if (childReaperEvent) {
        childReaperEvent->setNextInterval(reapDelayUsec);
        childReaperEvent->setOneShot();
        return;
    }
    childReaperEvent = eventLoop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + reapDelayUsec,
                                              0, [](EventSourceTime *, std::uint64_t) {
                                                  while (waitpid(-1, nullptr, WNOHANG) > 0) {
                                                  }
                                                  return true;
                                              });
}

void Instance::setBinaryMode() { d_->binaryMode = true; }

bool Instance::canRestart() const {
    if (!d_->binaryMode) {
        return false;
    }
    for (const auto &name : d_->addonManager.loadedAddonNames()) {
        if (const auto *addon = d_->addonManager.lookupAddon(name); addon && !addon->canRestart()) {
            return false;
        }
    }
    return true;
}

void Instance::restart() {
    if (!canRestart()) {
        return;
    }
    d_->restartRequested = true;
    exit(0);
}

bool Instance::isRestartRequested() const { return d_->restartRequested; }

bool Instance::checkUpdate() const {
    if (isInFlatpak() && fs::isreg("/app/.updated")) {
        return true;
    }
    if (d_->addonManager.checkUpdate() || d_->imManager.checkUpdate()) {
        return true;
    }
    CheckUpdateEvent event;
    return postEvent(event);
}

void Instance::configure() {
    startProcess({StandardPath::kemroPath("bindir", "kemro5-configtool")});
}

void Instance::configureAddon(const std::string & /*addon*/) {}

void Instance::configureInputMethod(const std::string & /*name*/) {}

void Instance::refresh() {
    const auto [enabled, disabled] = d_->overrideAddons();
    // What could not be read stays as it was; the instance goes on with what it has.
    try {
        d_->addonManager.load(enabled, disabled);
        d_->imManager.refresh();
    } catch (const std::exception &error) {
        KEMRO_LOG(Error) << error.what();
    }
}

void Instance::reloadAddonConfig(const std::string &addon) {
    if (auto *instance = d_->addonManager.addon(addon)) {
        instance->reloadConfig();
    }
}

void Instance::setInputMethodMode(InputMethodMode mode) {
    if (mode == d_->inputMethodMode) {
        return;
    }
    d_->inputMethodMode = mode;
    InputMethodModeChangedEvent event;
    postEvent(event);
}

bool Instance::virtualKeyboardAutoShow() const { return d_->virtualKeyboardAutoShow; }

void Instance::setVirtualKeyboardAutoShow(bool autoShow) { d_->virtualKeyboardAutoShow = autoShow; }

bool Instance::virtualKeyboardAutoHide() const { return d_->virtualKeyboardAutoHide; }

void Instance::setVirtualKeyboardAutoHide(bool autoHide) { d_->virtualKeyboardAutoHide = autoHide; }

VirtualKeyboardFunctionMode Instance::virtualKeyboardFunctionMode() const {
    return d_->virtualKeyboardFunctionMode;
}

void Instance::setVirtualKeyboardFunctionMode(VirtualKeyboardFunctionMode mode) {
    d_->virtualKeyboardFunctionMode = mode;
}

} // namespace kemro
