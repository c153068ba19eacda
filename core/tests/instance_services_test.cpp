// The instance's services: the filters, the autosave, the signal pipe, restarting and the mode,
// with the test host's addons ("keyboard-us", "test-im").

#include "instance/instanceprivate.h"

#include <kemro/core/addonloader.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/core/text.h>
#include <kemro/testing/hostinstance.h>
#include <kemro/testing/logcapture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace kemro {
namespace {

using testing::HasSubstr;
using testing::Not;

// Runs the instance's services against real files, timers and pipes, reaching into the private
// data where the public interface shows too little. The constructor adds a second input method of
// the same addon, before any test starts the instance.
class InstanceServicesTest : public testing::Test, protected test::HostInstance {
protected:
    InstanceServicesTest() {
        data_.write("inputmethod/test-im2.conf",
                    "[InputMethod]\nName=Second\nLabel=S\nLangCode=*\nAddon=testim\n");
    }

    // Writes the configuration first, since the instance reads it as it starts. Without text no
    // file is made and the defaults hold.
    void start(const std::string &config = {}) {
        if (!config.empty()) {
            home_.write("config", config);
        }
        // The qualified name is needed: a plain start() would find this method again and recurse
        // without end.
        HostInstance::start();
    }

    // Only for use after the instance exists, as it dereferences instance_.
    InstancePrivate &d() { return *instance_->privateData(); }
};

TEST_F(InstanceServicesTest, CommitFiltersRewriteTheTextInTurn) {
    start();
    // Filters change the text in place, in the order they were connected: "a" becomes "ax" and
    // then "axy".
    auto first = instance_->connect<Instance::CommitFilter>(
        [](InputContext *, std::string &text) { text += "x"; });
    auto second = instance_->connect<Instance::CommitFilter>(
        [](InputContext *, std::string &text) { text += "y"; });
    ic_->commitString("a");
    // The form with a cursor has to pass the same filters, giving "bxy".
    ic_->commitStringWithCursor("b", 1);
    EXPECT_THAT(*trace_, testing::IsSupersetOf({"commit axy", "commit bxy"}));
}

TEST_F(InstanceServicesTest, TheOutputFilterMasksOnlyThePasswordFieldsOwnPreedit) {
    start();
    // Appends a second piece with a format of its own, which shows that masking comes after the
    // filters. "ab" plus "b" turns into two bullets and one bullet, with 0x20 added to each
    // format: 0 becomes 0x20 and 0x8 becomes 0x28. The cursor, set to 1, comes back as -1.
    auto filter = instance_->connect<Instance::OutputFilter>(
        [](InputContext *, Text &text) { text.append("b", TextFormatFlags(0x8)); });
    ic_->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) | CapabilityFlag::Password);
    Text preedit("ab");
    preedit.setCursor(1);
    ic_->inputPanel().setClientPreedit(preedit);
    // Must stay a reference to the panel's own text, because a copy with the same content is not
    // masked.
    const auto &own = ic_->inputPanel().clientPreedit();

    auto masked = instance_->outputFilter(ic_, own);
    ASSERT_EQ(masked.size(), 2U);
    EXPECT_EQ(masked.stringAt(0), "••");
    EXPECT_EQ(masked.formatAt(0).toInteger(), 0x20U);
    EXPECT_EQ(masked.stringAt(1), "•");
    EXPECT_EQ(masked.formatAt(1).toInteger(), 0x28U);
    EXPECT_EQ(masked.cursor(), -1);

    // An equal copy is not the field's preedit.
    EXPECT_EQ(instance_->outputFilter(ic_, Text(own)).toString(), "abb");

    // With the option on, the same text passes unmasked although the field is still a password
    // field. The "x" committed below is not masked either.
    home_.write("config", "[Behavior]\nShowPreeditForPassword=True\n");
    instance_->reloadConfig();
    EXPECT_EQ(instance_->outputFilter(ic_, own).toString(), "abb");
    EXPECT_EQ(instance_->commitFilter(ic_, "x"), "x");
}

TEST_F(InstanceServicesTest, AutosaveWaitsForAMinuteWithoutKeys) {
    start("[Behavior]\nAutoSavePeriod=1440\n");
    auto &timer = *d().autosaveTimer;
    // Read after the timer was armed, so the deadline may lie slightly under a day from here; the
    // second taken off below allows for that. The period is 1440 * 60,000,000 = 86,400,000,000
    // microseconds.
    const auto armedAt = now(CLOCK_MONOTONIC);
    // A day in microseconds, which overflows 32 bits.
    EXPECT_GE(timer.time(), armedAt + 1440ULL * 60'000'000 - 1'000'000);

    test::LogCapture log("default=5");
    // Makes the timer due at once and runs the loop for about 20 milliseconds. The stop event is
    // local, but exec() returns before it goes out of scope.
    const auto fire = [&] {
        timer.setTime(now(CLOCK_MONOTONIC));
        timer.setOneShot();
        auto stop = instance_->eventLoop().addTimeEvent(
            CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + 20'000, 0, [this](EventSourceTime *, auto) {
                instance_->eventLoop().exit();
                return false;
            });
        instance_->eventLoop().exec();
    };
    // A key half a minute ago: try again in two minutes.
    d().idleSince = now(CLOCK_MONOTONIC) - 30'000'000;
    fire();
    EXPECT_THAT(log.messages(), Not(HasSubstr("Running autosave...")));
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_NEAR(static_cast<double>(timer.time() - now(CLOCK_MONOTONIC)), 120e6, 1e6);
    // The first run of the loop ended with the exit save.
    std::filesystem::remove(home_ / "profile");

    // Just over a minute without keys, so this time the save runs, where 30 seconds only put it
    // off.
    d().idleSince = now(CLOCK_MONOTONIC) - 61'000'000;
    fire();
    EXPECT_THAT(log.messages(), HasSubstr("Running autosave..."));
    EXPECT_THAT(log.messages(), HasSubstr("End autosave"));
    EXPECT_TRUE(std::filesystem::exists(home_ / "profile"));
    // The timer is set for the full period again; one minute of the 1440 is left as tolerance.
    EXPECT_GE(timer.time(), now(CLOCK_MONOTONIC) + 1439ULL * 60'000'000);
    // The save counts as activity.
    EXPECT_LT(now(CLOCK_MONOTONIC) - d().idleSince, 1'000'000U);

    // A period of zero turns the timer off on reload, without a restart.
    home_.write("config", "[Behavior]\nAutoSavePeriod=0\n");
    instance_->reloadConfig();
    EXPECT_FALSE(timer.isEnabled());
}

// Plays the part of a signal handler by writing signal numbers into a pipe whose read end the
// instance watches. Neither end blocks, so a read from the empty pipe returns at once.
class SignalPipe : public InstanceServicesTest {
protected:
    // A fatal assertion returns from its function, which a constructor does not allow, hence
    // EXPECT.
    SignalPipe() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    // A test that closes an end itself sets it to -1, so that no descriptor is closed twice.
    ~SignalPipe() override {
        for (const int fd : fds_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    // One byte per signal, in the order given. A failed write ends only this helper, though it
    // still fails the test.
    void send(std::initializer_list<int> signals) {
        for (const int signal : signals) {
            const auto byte = static_cast<unsigned char>(signal);
            ASSERT_EQ(write(fds_[1], &byte, 1), 1);
        }
    }

    int fds_[2] = {-1, -1};
};

TEST_F(SignalPipe, AnInterruptEndsTheRunWithZeroAndAReloadStillHappens) {
    home_.write("config", "[Hotkey/TriggerKeys]\n0=F9\n");
    // Instance takes a mutable argv, so the name is an array and not a string literal.
    char name[] = "kemro5-test";
    char *argv[] = {name};
    instance_ = std::make_unique<Instance>(1, argv);
    // Registered before exec(), as this test never calls initialize() itself and the addons need
    // their loader when they load.
    instance_->addonManager().registerDefaultLoader(&addons_.table());
    instance_->setSignalPipe(fds_[0]);
    auto &loop = instance_->eventLoop();
    // Once running: interrupt, then the user signal after a change of the configuration.
    auto send = loop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + 10'000, 0,
                                  [this](EventSourceTime *, auto) {
                                      home_.write("config", "[Hotkey/TriggerKeys]\n0=F10\n");
                                      // All four bytes are in the pipe before the instance reads
                                      // any. The interrupt comes ahead of the user signal, so the
                                      // reload must happen although the exit is already asked for.
                                      // The numbers 9 and 200 must change nothing. this-> is
                                      // needed because the local event is also called send.
                                      this->send({9, 200, SIGINT, SIGUSR1});
                                      return false;
                                  });
    EXPECT_EQ(instance_->exec(), 0);
    EXPECT_TRUE(instance_->exiting());
    EXPECT_EQ(Key::keyListToString(instance_->globalConfig().triggerKeys()), "F10");
}

TEST_F(SignalPipe, EveryStopSignalEndsTheRunWithZero) {
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGXCPU}) {
        SCOPED_TRACE(signal);
        char name[] = "kemro5-test";
        char *argv[] = {name};
        instance_ = std::make_unique<Instance>(1, argv);
        instance_->addonManager().registerDefaultLoader(&addons_.table());
        instance_->setSignalPipe(fds_[0]);
        // The byte waits in the pipe before the loop starts, so the first pass finds it.
        send({signal});
        EXPECT_EQ(instance_->exec(), 0);
        // Ends this instance before the next is made; the assignment above would otherwise build
        // the new one while the old still lives.
        instance_.reset();
    }
}

TEST_F(SignalPipe, AClosedWriteEndDoesNotSpinTheLoop) {
    start();
    instance_->setSignalPipe(fds_[0]);
    send({SIGCHLD});
    // With no writer left, the read end stays readable for good and reports end of file. Unless
    // its event is disabled, the loop would wake without pause.
    close(fds_[1]);
    fds_[1] = -1;
    auto &loop = instance_->eventLoop();
    int iterations = 0;
    // Counts the passes of the loop. In 100 milliseconds an idle loop makes few, a spinning one
    // far more than 20.
    auto count = loop.addPostEvent([&iterations](EventSource *) {
        ++iterations;
        return true;
    });
    auto stop = loop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + 100'000, 0,
                                  [&loop](EventSourceTime *, auto) {
                                      loop.exit();
                                      return false;
                                  });
    loop.exec();
    EXPECT_LT(iterations, 20);
    EXPECT_FALSE(d().signalPipeEvent->isEnabled());
    // The child signal left a reaping pass two seconds ahead.
    ASSERT_TRUE(d().childReaperEvent);
    EXPECT_TRUE(d().childReaperEvent->isEnabled());
}

TEST_F(SignalPipe, AChildIsReapedTwoSecondsAfterItsSignal) {
    start();
    instance_->setSignalPipe(fds_[0]);
    const pid_t child = fork();
    if (child == 0) {
        // The child is a copy of the test process, so it leaves without running exit handlers or
        // flushing buffers it shares with the parent.
        _exit(0);
    }
    // Ended, but left for the reaper.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    send({SIGCHLD});
    // Called directly, so the reaper event exists before the loop has run.
    instance_->handleSignal();
    auto &reaper = *d().childReaperEvent;
    EXPECT_NEAR(static_cast<double>(reaper.time() - now(CLOCK_MONOTONIC)), 2e6, 1e5);
    // Brings the two seconds forward to now, so the test need not wait for them.
    reaper.setTime(now(CLOCK_MONOTONIC));
    auto &loop = instance_->eventLoop();
    auto stop = loop.addTimeEvent(CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + 50'000, 0,
                                  [&loop](EventSourceTime *, auto) {
                                      loop.exit();
                                      return false;
                                  });
    loop.exec();
    // -1 means there is no such child any more. An unreaped child would give its process id here.
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
}

TEST_F(InstanceServicesTest, RestartNeedsBinaryModeAndAddonsThatAllowIt) {
    start();
    EXPECT_FALSE(instance_->canRestart());
    // A refused restart leaves no trace: neither the request nor an exit is recorded.
    instance_->restart();
    EXPECT_FALSE(instance_->isRestartRequested());
    EXPECT_FALSE(instance_->exiting());
    instance_->setBinaryMode();
    EXPECT_TRUE(instance_->canRestart());
    auto *engine = instance_->addonManager().addon("testim");
    ASSERT_NE(engine, nullptr);
    // One addon that refuses is enough to block the restart, even in binary mode.
    engine->setCanRestart(false);
    EXPECT_FALSE(instance_->canRestart());
    engine->setCanRestart(true);
    instance_->restart();
    EXPECT_TRUE(instance_->isRestartRequested());
    EXPECT_TRUE(instance_->exiting());
}

TEST_F(InstanceServicesTest, AddonForInputMethodGivesTheEntrysUniqueNameOrNothing) {
    start();
    // Every entry comes from the addon "testim", which is not an entry's name.
    for (const std::string name : {"keyboard-us", "test-im", "test-im2"}) {
        EXPECT_EQ(instance_->addonForInputMethod(name), name);
    }
    EXPECT_EQ(instance_->addonForInputMethod("testim"), "");
    EXPECT_EQ(instance_->addonForInputMethod(""), "");
}

TEST_F(InstanceServicesTest, TheModeChangePostsOnceAndUpdateChecksAskTheWatchers) {
    start();
    int changes = 0;
    auto modes =
        instance_->watchEvent(EventType::InputMethodModeChanged, EventWatcherPhase::PostInputMethod,
                              [&changes](Event &) { ++changes; });
    // The instance is in this mode already, so setting it posts nothing; only the real change
    // below counts.
    instance_->setInputMethodMode(InputMethodMode::PhysicalKeyboard);
    EXPECT_EQ(changes, 0);
    instance_->setInputMethodMode(InputMethodMode::OnScreenKeyboard);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(instance_->inputMethodMode(), InputMethodMode::OnScreenKeyboard);
    EXPECT_EQ(static_cast<int>(instance_->virtualKeyboardFunctionMode()), 1);

    EXPECT_FALSE(instance_->checkUpdate());
    // The answer comes from the watchers: without one that marks the event, the check says false.
    auto updates = instance_->watchEvent(
        EventType::CheckUpdate, EventWatcherPhase::PreInputMethod,
        [](Event &event) { static_cast<CheckUpdateEvent &>(event).setHasUpdate(); });
    EXPECT_TRUE(instance_->checkUpdate());
}

} // namespace
} // namespace kemro
