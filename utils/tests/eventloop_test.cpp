// The event loop: source kinds, one-shot and repeating sources, starvation, timers and exit.

#include <kemro/utils/eventloop.h>

#include "microseconds.h"

#include <kemro/testing/descriptors.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/looptest.h>
#include <kemro/testing/tempdir.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>
#include <uv.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

namespace kemro {
namespace {

using enum IOEventFlag;
using namespace std::chrono_literals;

// Drives the event loop with each kind of source: descriptors, timers, deferred calls, post
// callbacks and exit callbacks. `addReady` makes a source that can fire at once, and
// `execIterations` counts iterations with a descriptor that is ready each time, so a test reads
// from the marks in the trace what ran in which iteration. Many tests run the same steps for
// several kinds, which share their rules for one-shot firing, for turning off and for being
// destroyed in a callback. The last tests run in processes of their own, as they end in an abort
// or use up the descriptors.
class EventLoop : public test::LoopTest {
protected:
    enum class Kind { IO, Time, Defer, Post, Exit };
    static constexpr Kind allKinds[] = {Kind::IO, Kind::Time, Kind::Defer, Kind::Post, Kind::Exit};

    /// A source of the given kind that is ready to fire.
    std::unique_ptr<EventSource> addReady(Kind kind, const EventCallback &callback) {
        // Descriptor and time callbacks get more arguments than the source. Dropping them lets one
        // callback serve every kind.
        const auto adapter = [callback](EventSource *source, auto...) { return callback(source); };
        switch (kind) {
        case Kind::IO:
            // The writing end of an empty pipe is ready at once. The fixture keeps both ends open,
            // since the source only borrows the number and a closed reader would turn readiness
            // into an error.
            return loop.addIOEvent(pipes_.emplace_back(test::makePipe()).writer.fd(), Writable,
                                   adapter);
        case Kind::Time:
            // The present moment is already due by the time the loop looks at it.
            return loop.addTimeEvent(CLOCK_REALTIME, now(CLOCK_REALTIME), 0, adapter);
        case Kind::Defer:
            return loop.addDeferEvent(callback);
        case Kind::Post:
            return loop.addPostEvent(callback);
        default:
            return loop.addExitEvent(callback);
        }
    }

    /// Keeps the loop turning for a number of iterations, each of which leaves a "." in the trace.
    void execIterations(int count) {
        // As this descriptor is always ready, the loop does not sleep between iterations and the
        // count is sure to be reached.
        const auto ticker = addReady(Kind::IO, [&](EventSource *) {
            trace += '.';
            if (--count == 0) {
                loop.exit();
            }
            return true;
        });
        loop.exec();
    }

    /// What the first callback of a descriptor source is told.
    IOEventFlags firstReport(int fd, IOEventFlags events) {
        IOEventFlags report;
        const auto source = loop.addIOEvent(fd, events, [&](auto *, int reported, auto happened) {
            EXPECT_EQ(reported, fd);
            report = happened;
            // Turns the source off after its first report, which leaves the loop nothing to wait
            // for and ends `exec`.
            return false;
        });
        loop.exec();
        EXPECT_FALSE(source->revents());
        return report;
    }

    long runs(char mark) const { return std::ranges::count(trace, mark); }

private:
    std::vector<test::Channel> pipes_;
};

using EventLoopDeathTest = EventLoop;

TEST_F(EventLoop, SourcesStartOnOrOneShotByKind) {
    for (const auto kind : allKinds) {
        const auto source = addReady(kind, note('x'));
        EXPECT_TRUE(source->isEnabled());
        // Timers, deferred calls and exit callbacks fire once unless told otherwise. Descriptor
        // and post sources stay on.
        EXPECT_EQ(source->isOneShot(), kind != Kind::IO && kind != Kind::Post);
    }
}

TEST_F(EventLoop, OneShotSourceIsOffInItsCallbackAndFiresAgainOnlyWhenRearmed) {
    for (const auto kind : allKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        int shots = 0;
        const auto source = addReady(kind, [&](EventSource *self) {
            EXPECT_FALSE(self->isEnabled());
            // Only the first shot arms the source again, so a third would mean that it fired
            // without being armed.
            if (++shots == 1) {
                self->setOneShot();
            }
            return true;
        });
        source->setOneShot();
        // An exit source fires at the end of an `exec`, so its two shots need two of them. The
        // third run shows that it then stays quiet.
        for (int i = 0; i < 3; ++i) {
            execIterations(3);
        }
        EXPECT_EQ(shots, 2);
    }
}

TEST_F(EventLoop, ReturningFalseTurnsASourceOffUntilItIsEnabledAgain) {
    for (const auto kind : {Kind::IO, Kind::Time, Kind::Defer}) {
        trace.clear();
        const auto source = addReady(kind, note('x', false));
        for (const int expected : {1, 2}) {
            source->setEnabled(true);
            // Nobody calls `exit` here: the loop ends because its only source has turned itself
            // off.
            EXPECT_TRUE(loop.exec());
            EXPECT_FALSE(source->isEnabled());
            EXPECT_EQ(runs('x'), expected);
        }
    }
}

TEST_F(EventLoop, RepeatingSourcesFireOncePerIteration) {
    for (const auto kind : {Kind::Time, Kind::Defer, Kind::Post}) {
        trace.clear();
        // The result of a post callback is ignored.
        const auto source = addReady(kind, note('x', kind != Kind::Post));
        source->setEnabled(true);
        execIterations(4);
        // Compares the beginning only, as the loop may still run the source after the last dot.
        EXPECT_THAT(trace, testing::StartsWith("x.x.x.x."));
    }
}

TEST_F(EventLoop, ATimeSourceKeepsItsHandleWhileItFiresAgainAndGivesItBackWhenOff) {
    const auto openTimers = [this] {
        std::vector<const uv_handle_t *> found;
        uv_walk(
            static_cast<uv_loop_t *>(loop.nativeHandle()),
            [](uv_handle_t *handle, void *timers) {
                // A closing handle is still found by the walk until its close callback has run, so
                // it has to be left out.
                if (handle->type == UV_TIMER && !uv_is_closing(handle)) {
                    static_cast<std::vector<const uv_handle_t *> *>(timers)->push_back(handle);
                }
            },
            &found);
        return found;
    };
    // A repeating one, and a one-shot deferred call that arms itself again each time it fires.
    for (const bool repeating : {true, false}) {
        SCOPED_TRACE(repeating);
        std::vector<std::vector<const uv_handle_t *>> seen;
        const auto source = addReady(repeating ? Kind::Time : Kind::Defer, [&](EventSource *self) {
            seen.push_back(openTimers());
            if (!repeating) {
                self->setOneShot();
            }
            return true;
        });
        if (repeating) {
            source->setEnabled(true);
        }
        execIterations(4);
        // Fewer firings would prove little about a handle being kept from one to the next.
        ASSERT_THAT(seen, testing::SizeIs(testing::Ge(3)));
        ASSERT_THAT(seen.front(), testing::SizeIs(1));
        // Each firing must find a single open timer, at the address seen the first time.
        EXPECT_THAT(seen, testing::Each(testing::ElementsAre(seen.front().front())));
        source->setEnabled(false);
        // Turning the source off closes its handle at once, while the source itself lives on.
        EXPECT_THAT(openTimers(), testing::IsEmpty());
    }
}

// More handles close in one iteration than the loop keeps for reuse, and the next ones reuse them.
TEST_F(EventLoop, BurstsOfOneShotSourcesAllFireAndTheirHandlesAreReused) {
    // Well above the 64 handles of one type that `HandlePool` keeps, so a round cannot be served
    // from the pool alone.
    constexpr int burst = 200;
    for (int round = 0; round < 3; ++round) {
        int fired = 0;
        std::vector<std::unique_ptr<EventSource>> calls;
        for (int i = 0; i < burst; ++i) {
            calls.push_back(loop.addDeferEvent([&](EventSource *) {
                ++fired;
                return true;
            }));
        }
        execIterations(2);
        EXPECT_EQ(fired, burst) << round;
    }
}

TEST_F(EventLoop, ADeferredCallThatRearmsItselfStarvesNeitherDescriptorsNorExit) {
    // If the loop starves, `execIterations` does not return. The signal then ends the process
    // after a second instead of letting it hang.
    alarm(1);
    const auto rearming = loop.addDeferEvent([&](EventSource *self) {
        trace += 'x';
        self->setOneShot();
        return true;
    });
    execIterations(3);
    EXPECT_THAT(trace, testing::StartsWith("x.x.x."));
}

TEST_F(EventLoop, SlowTimersThatKeepFallingDueDoNotStarveDescriptors) {
    const auto slow = [](EventSourceTime *self, std::uint64_t) {
        std::this_thread::sleep_for(3ms);
        // The interval is in microseconds. Each callback sleeps 3 ms but is due again after 1.5
        // ms, so whenever one timer finishes, the other is overdue, and a timer phase that ran all
        // due timers would not end.
        self->setNextInterval(1500);
        self->setOneShot();
        return true;
    };
    const auto first = loop.addTimeEvent(CLOCK_MONOTONIC, 0, 0, slow);
    const auto second = loop.addTimeEvent(CLOCK_MONOTONIC, 0, 0, slow);
    // Returning at all is the result: the ticker got its three turns between the timers.
    execIterations(3);
}

TEST_F(EventLoop, CallsDeferredFromATimerRunInOrderUnlessCancelled) {
    std::vector<std::unique_ptr<EventSource>> calls;
    const auto first = loop.addDeferEvent([&](EventSource *) {
        for (const char mark : {'a', 'b', 'c', 'd'}) {
            calls.push_back(loop.addDeferEvent(note(mark)));
        }
        // Both calls are already queued when 'b' is destroyed and 'c' turned off, and neither may
        // run.
        calls[1].reset();
        calls[2]->setEnabled(false);
        return true;
    });
    loop.exec();
    EXPECT_EQ(trace, "ad");
}

TEST_F(EventLoop, TimerWaitsForItsTimeAlthoughTheLoopHasBeenIdle) {
    // libuv measures timers from a time it caches per iteration. After this sleep that time is 30
    // ms old, and a delay counted from it would end too early.
    std::this_thread::sleep_for(30ms);
    // Times are in microseconds, so this is 20 ms ahead.
    const auto due = now(CLOCK_MONOTONIC) + 20'000;
    const auto timer = loop.addTimeEvent(CLOCK_MONOTONIC, 0, 0, [&](auto *, std::uint64_t time) {
        // The callback is told the time that was set, not the moment at which it runs.
        EXPECT_EQ(time, due);
        EXPECT_GE(now(CLOCK_MONOTONIC), due - 5000);
        trace += 'x';
        return true;
    });
    // The timer was made with a time long past. Moving it before the loop runs must replace that
    // time.
    timer->setTime(due);
    loop.exec();
    EXPECT_EQ(trace, "x");
}

TEST_F(EventLoop, TimesSaturateInsteadOfWrapping) {
    const auto timer = loop.addTimeEvent(CLOCK_MONOTONIC, 0, 0, note('x'));
    // Adding the present time to this interval would pass the largest value, so the sum has to
    // stop there. A wrapped one would be due at once and leave an 'x' in the trace.
    timer->setNextInterval(endOfTime - 1);
    EXPECT_EQ(timer->time(), endOfTime);
    execIterations(3);
    EXPECT_EQ(trace, "...");

    EXPECT_EQ(now(static_cast<clockid_t>(12345)), endOfTime);
    // Nanoseconds are cut down to whole microseconds: 2 s and 3999 ns give 2,000,000 + 3.
    EXPECT_EQ(timespec_load({2, 3999}), 2'000'003U);
    EXPECT_EQ(timespec_load({-1, -1}), endOfTime);
    // The seconds alone still fit as microseconds, and the 999,999 from the nanoseconds take the
    // sum past the end.
    EXPECT_EQ(timespec_load({endOfTime / 1'000'000, 999'999'999}), endOfTime);
}

TEST_F(EventLoop, CallbackMayDestroyItsOwnSourceAndOthers) {
    for (const auto kind : allKinds) {
        trace.clear();
        std::unique_ptr<EventSource> sources[2];
        for (auto &source : sources) {
            // The captured string is too long for its internal buffer, so reading it after the
            // resets touches freed memory unless the callback is kept until it returns.
            source = addReady(kind, [&, text = std::string(99, 'x')](EventSource *) {
                sources[0].reset();
                sources[1].reset();
                trace += text[0];
                return true;
            });
        }
        execIterations(3);
        // Whichever source fires first destroys both, so a second mark would come from a source
        // that no longer exists.
        EXPECT_EQ(runs('x'), 1) << static_cast<int>(kind);
    }
}

TEST_F(EventLoop, ExitSourcesRunInOrderAtTheEndOfEachExec) {
    std::unique_ptr<EventSource> late;
    const auto once = loop.addExitEvent([&](EventSource *) {
        late = loop.addExitEvent(note('d'));
        return note('a')();
    });
    auto destroyed = loop.addExitEvent(note('b'));
    const auto always = loop.addExitEvent(note('c', false));
    destroyed.reset();
    // Keeps this source on for both runs. Its callback returns false, which does not turn an exit
    // source off.
    always->setEnabled(true);

    EXPECT_TRUE(loop.exec());
    EXPECT_TRUE(loop.exec());
    EXPECT_EQ(trace, "acdc");
}

TEST_F(EventLoop, ExitBeforeExecSkipsEverythingButTheExitSources) {
    const auto deferred = loop.addDeferEvent(note('d'));
    const auto exit = loop.addExitEvent(note('e'));
    loop.exit();
    EXPECT_TRUE(loop.exec());
    EXPECT_EQ(trace, "e");
    loop.exec();
    // The skipped call is still pending and runs now, while the one-shot exit source was spent in
    // the first run.
    EXPECT_EQ(trace, "ed");
}

TEST_F(EventLoop, DescriptorSourcesReportWhatHappened) {
    auto sockets = test::makeSocketPair();
    // Nothing has been sent and the peer is open, so of the three events asked for just one is
    // reported.
    EXPECT_EQ(firstReport(sockets.reader.fd(), {Readable, Writable, HangUp}), Writable);
    test::writeText(sockets.writer.fd(), "x");
    EXPECT_EQ(firstReport(sockets.reader.fd(), {Readable, HangUp}), Readable);
    sockets.writer.reset();
    // The byte from before is still unread, so the descriptor is readable and hung up at the same
    // time.
    EXPECT_EQ(firstReport(sockets.reader.fd(), {Readable, HangUp}),
              IOEventFlags({Readable, HangUp}));

    auto pipe = test::makePipe();
    pipe.writer.reset();
    // Tests the one flag alone, since a pipe whose writer has gone may report others beside it.
    EXPECT_TRUE(firstReport(pipe.reader.fd(), Readable).test(Readable));
}

TEST_F(EventLoop, DescriptorSourceFollowsItsSettings) {
    const auto idle = test::makePipe();
    const auto sockets = test::makeSocketPair();
    const auto source = loop.addIOEvent(idle.reader.fd(), Readable, note('x'));
    source->setFd(sockets.reader.fd());
    execIterations(2);
    EXPECT_EQ(runs('x'), 0);
    // The source has moved to the socket, which had nothing to read but can be written to, so it
    // fires in both iterations.
    source->setEvents(Writable);
    execIterations(2);
    EXPECT_EQ(runs('x'), 2);
    // It still waits for writability, which the reading end of a pipe does not offer, so the count
    // stays at 2.
    source->setFd(idle.reader.fd());
    execIterations(2);
    EXPECT_EQ(runs('x'), 2);
}

#ifdef __linux__
TEST_F(EventLoop, DescriptorSourceThatStaysOnKeepsReportingAnError) {
    auto pipe = test::makePipe();
    // Without a reader the writing end is in an error state, which is reported although only
    // `Writable` was asked for.
    pipe.reader.reset();
    int errors = 0;
    const auto source = loop.addIOEvent(pipe.writer.fd(), Writable, [&](auto *, int, auto flags) {
        EXPECT_EQ(flags, Error);
        // Stays on for two reports and turns off at the third, which also ends the loop.
        return ++errors < 3;
    });
    loop.exec();
    EXPECT_EQ(errors, 3);
}

TEST_F(EventLoop, DescriptorThatCannotBeWatchedIsLoggedAndLeavesTheSourceInert) {
    const test::TempDir dir;
    const auto file = UnixFD::own(open(dir.write("file").c_str(), O_RDONLY));
    const auto pipe = test::makePipe();
    // Occupies the pipe's descriptor in this loop, so that the first case below, a second source
    // for it, is refused with `EEXIST`. It turns off after one 'w'.
    const auto watcher = loop.addIOEvent(pipe.writer.fd(), Writable, note('w', false));

    // The other two are an invalid number and a regular file, which epoll does not accept.
    const std::pair<int, int> cases[] = {
        {pipe.writer.fd(), EEXIST}, {-1, EBADF}, {file.fd(), EPERM}};
    for (const auto &[fd, error] : cases) {
        const test::LogCapture log("libuv=5");
        const auto source = loop.addIOEvent(fd, Writable, note('x'));
        // On Unix libuv reports an error as the negated `errno` value.
        EXPECT_EQ(log.messages(), "Failed to init poll for fd: " + std::to_string(fd) +
                                      " with error: " + std::to_string(-error));
        EXPECT_TRUE(source->isEnabled());
        // The source counts as enabled but has no handle, so it neither fires nor keeps the loop
        // from returning.
        loop.exec();
    }
    EXPECT_EQ(trace, "w");
}
#endif

TEST_F(EventLoop, SourcesOutliveTheirLoop) {
    const auto pipe = test::makePipe();
    auto shortLived = std::make_unique<kemro::EventLoop>();
    const std::unique_ptr<EventSource> sources[] = {
        shortLived->addIOEvent(pipe.writer.fd(), Writable, note('x')),
        shortLived->addDeferEvent(note('x')),
        shortLived->addPostEvent(note('x')),
        shortLived->addExitEvent(note('x')),
    };
    const test::LogCapture log("default=5");
    shortLived->exit();
    shortLived.reset();
    // The last line reports a result of 0 from closing the loop, which libuv gives only when no
    // handle is left open.
    EXPECT_THAT(log.messages(), testing::EndsWith("\nUVLoop close r2: 0"));

    for (const auto &source : sources) {
        // Without a loop these calls just change the source's state, and must not reach for the
        // one that is gone.
        source->setEnabled(false);
        source->setOneShot();
        EXPECT_TRUE(source->isOneShot());
    }
    EXPECT_EQ(trace, "");
}

TEST_F(EventLoopDeathTest, AnEscapingExceptionAborts) {
    // A forked child would share this process's poll set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [&](Kind kind, auto exception) {
        const auto source = addReady(kind, [=](EventSource *) -> bool { throw exception; });
        execIterations(2);
    };
    for (const auto kind : allKinds) {
        // The kinds other than `Exit` log the exception's text as a fatal message before the
        // abort. For an exit callback the pattern demands that nothing is printed.
        EXPECT_EXIT(run(kind, std::runtime_error("it broke")), testing::KilledBySignal(SIGABRT),
                    kind == Kind::Exit ? "^$" : "^F.*] it broke\n$");
    }
    // An `int` carries no message, so only the signal is checked; the empty pattern matches any
    // output.
    EXPECT_EXIT(run(Kind::Defer, 42), testing::KilledBySignal(SIGABRT), "");
}

// Kept low so that filling the table and testing each number for being open stay cheap.
constexpr int descriptorLimit = 256;

int openDescriptors() {
    int count = 0;
    for (int fd = 0; fd < descriptorLimit; ++fd) {
        count += test::isOpen(fd);
    }
    return count;
}

/// Holds every free descriptor but `count`.
std::vector<UnixFD> leaveFree(int count) {
    std::vector<UnixFD> taken;
    const auto take = [] { return UnixFD::own(dup(STDERR_FILENO)); };
    // `dup` fails once the limit is reached, and the invalid descriptor it yields ends the loop.
    for (auto fd = take(); fd.isValid(); fd = take()) {
        taken.push_back(std::move(fd));
    }
    // Shrinking the vector closes the last `count` descriptors. At least that many must have been
    // taken, or the subtraction would wrap around.
    taken.resize(taken.size() - static_cast<std::size_t>(count));
    return taken;
}

/// Frees one descriptor more after each failure. Exits with 0 when every loop that could not be
/// made threw and left no descriptor open.
[[noreturn]] void makeLoopsWithFewDescriptorsFree() {
    const rlimit limit{descriptorLimit, descriptorLimit};
    // Lowers the hard limit too, which an ordinary process cannot raise again, so this must not
    // happen in the test program itself.
    setrlimit(RLIMIT_NOFILE, &limit);
    // The first loop of a process also sets up what libuv shares between loops. It starts with two
    // free, which the undefined-behaviour sanitizer needs for its first look at the loop's type.
    for (const auto &[loop, leastFree] : {std::pair{"first", 2}, {"second", 0}}) {
        for (int free = leastFree; free < 10; ++free) {
            // Taken anew in each round. The previous round's descriptors were closed at its end,
            // so the number left free is exact.
            const auto taken = leaveFree(free);
            // Counted while the others are held, so a descriptor left behind by the failed
            // constructor shows as a difference.
            const int before = openDescriptors();
            try {
                const kemro::EventLoop made;
                // Once a loop can be made, more free descriptors would bring no further failure to
                // look at.
                break;
            } catch (const EventLoopException &error) {
                if (error.error() != EMFILE || openDescriptors() != before) {
                    std::fprintf(stderr, "%s loop, %d free: %s, %d left open", loop, free,
                                 error.what(), openDescriptors() - before);
                    // Ends the process without running destructors or exit handlers, which could
                    // fail for lack of descriptors.
                    std::_Exit(1);
                }
            }
        }
    }
    std::_Exit(0);
}

TEST(EventLoopCreationDeathTest, ThrowsAndLeaksNothingWhenDescriptorsRunOut) {
    // In a process of its own, which has made no loop yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    EXPECT_EXIT(makeLoopsWithFewDescriptorsFree(), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kemro
