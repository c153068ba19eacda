// Rearming a timer, deferred calls back and forth, and reading the clock, on the event loop.
// Each case has a twin that does the same work on bare libuv.

#include <kemro/testing/descriptors.h>
#include <kemro/utils/eventdispatcher.h>
#include <kemro/utils/eventloop.h>

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <uv.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace kemro;

/// A bare loop that closes its handles when it goes, so they must be declared before it.
class RawLoop {
public:
    explicit RawLoop(void *data) {
        uv_loop_init(&loop_);
        loop_.data = data;
    }
    // Closing is asynchronous in libuv: uv_close only marks a handle, and the loop has to turn
    // once more to finish the job. Without the run in between, uv_loop_close would report the loop
    // as busy.
    ~RawLoop() {
        uv_walk(&loop_, closeHandle, nullptr);
        run();
        uv_loop_close(&loop_);
    }

    uv_loop_t *get() { return &loop_; }
    void run() { uv_run(&loop_, UV_RUN_DEFAULT); }

private:
    static void closeHandle(uv_handle_t *handle, void *) { uv_close(handle, nullptr); }

    uv_loop_t loop_{};
};

// Works for each libuv handle type, since they all have a `loop` field. The cast holds only for a
// RawLoop built with a benchmark state; LibuvWorker stores itself there instead.
bool keepRunning(const auto *handle) {
    return static_cast<benchmark::State *>(handle->loop->data)->KeepRunning();
}

void timerRearmKemro(benchmark::State &state) {
    EventLoop loop;
    const auto timer = loop.addTimeEvent(CLOCK_MONOTONIC, 0, 0, [&](auto *self, std::uint64_t) {
        // Rearming comes before the iteration is counted, and nothing here calls exit(): the false
        // from KeepRunning is the only sign the callback gives that the run is over.
        self->setNextInterval(0);
        return state.KeepRunning();
    });
    timer->setEnabled(true);
    loop.exec();
}

void deferredPingPongKemro(benchmark::State &state) {
    EventLoop loop;
    std::unique_ptr<EventSource> calls[2];
    for (const int side : {0, 1}) {
        // `side` is captured by value because the callback runs long after the for loop has ended.
        // Each call arms the other one, 0 arming 1 and 1 arming 0, until KeepRunning turns false
        // and neither is armed again.
        calls[side] = loop.addDeferEvent([&, side](EventSource *) {
            if (state.KeepRunning()) {
                calls[1 - side]->setOneShot();
            }
            return true;
        });
    }
    // Only calls[0] is to open the exchange; side 1 waits until side 0 arms it.
    calls[1]->setEnabled(false);
    loop.exec();
}

/// Timers that take turns, one per iteration. They are started from a prepare handle, because old
/// versions of libuv would otherwise never leave the timer phase, which is not the same work.
void alternateRawTimers(benchmark::State &state, int count) {
    // One iteration goes from startNext, which starts a timer, to fire, which counts it and starts
    // the prepare handle for the next turn. Timers reach the prepare handle through their `data`,
    // and that handle reaches this struct through its own. Once KeepRunning is false nothing is
    // active, so uv_run returns by itself.
    struct Turns {
        static void startNext(uv_prepare_t *starter) {
            // An active prepare handle runs on every turn of the loop and keeps it alive, so it
            // stops itself first.
            uv_prepare_stop(starter);
            auto &self = *static_cast<Turns *>(starter->data);
            // With two timers, turns 0, 1, 2, 3 pick timers 0, 1, 0, 1; with one, the remainder is
            // 0 every time and the same timer is rearmed.
            uv_timer_start(&self.timers[self.turn++ % self.timers.size()], fire, 0, 0);
        }
        static void fire(uv_timer_t *timer) {
            if (keepRunning(timer)) {
                uv_prepare_start(static_cast<uv_prepare_t *>(timer->data), startNext);
            }
        }

        std::vector<uv_timer_t> timers;
        uv_prepare_t starter{};
        std::size_t turn = 0;
    } turns{std::vector<uv_timer_t>(count)};

    RawLoop loop(&state);
    uv_prepare_init(loop.get(), &turns.starter);
    turns.starter.data = &turns;
    for (auto &timer : turns.timers) {
        uv_timer_init(loop.get(), &timer);
        timer.data = &turns.starter;
    }
    // Called by hand, as a loop without an active handle would return at once. Stopping the
    // prepare handle before it was ever started does nothing.
    Turns::startNext(&turns.starter);
    loop.run();
}

void timerRearmLibuv(benchmark::State &state) { alternateRawTimers(state, 1); }
void deferredPingPongLibuv(benchmark::State &state) { alternateRawTimers(state, 2); }

BENCHMARK(timerRearmKemro);
BENCHMARK(timerRearmLibuv);
BENCHMARK(deferredPingPongKemro);
BENCHMARK(deferredPingPongLibuv);

/// The clock read that `setNextInterval` makes and the bare timer does not, to show how much of
/// the difference it makes.
void clockReadAlone(benchmark::State &state) {
    for (auto _ : state) {
        timespec time{};
        clock_gettime(CLOCK_MONOTONIC, &time);
        benchmark::DoNotOptimize(time);
    }
}

BENCHMARK(clockReadAlone);

// Sends the byte back through the socket it came from, which makes the other end readable. False
// on end of file, an error or nothing written, and the callers then end the loop.
bool echo(int fd) {
    char byte = 0;
    return read(fd, &byte, 1) == 1 && write(fd, &byte, 1) == 1;
}

void descriptorPingPongKemro(benchmark::State &state) {
    const auto sockets = test::makeSocketPair();
    EventLoop loop;
    const auto onReadable = [&](EventSourceIO *, int fd, IOEventFlags) {
        // KeepRunning comes first, so the last byte stays unread once the iterations are used up.
        // One iteration is one hop, not a round trip.
        if (!state.KeepRunning() || !echo(fd)) {
            loop.exit();
        }
        return true;
    };
    const auto ping = loop.addIOEvent(sockets.reader.fd(), IOEventFlag::Readable, onReadable);
    const auto pong = loop.addIOEvent(sockets.writer.fd(), IOEventFlag::Readable, onReadable);
    test::writeText(sockets.writer.fd(), "x");
    loop.exec();
}

void descriptorPingPongLibuv(benchmark::State &state) {
    auto sockets = test::makeSocketPair();
    // Declared before the loop, like the sockets, so that polling has ended before the descriptors
    // are closed.
    uv_poll_t polls[2];
    RawLoop loop(&state);
    const auto watch = [&](uv_poll_t &poll, UnixFD &fd) {
        uv_poll_init(loop.get(), &poll, fd.fd());
        poll.data = &fd;
        // A C callback cannot capture, so the descriptor travels in `data`. The status is ignored
        // because echo notices a failed read itself.
        uv_poll_start(&poll, UV_READABLE, [](uv_poll_t *ready, int, int) {
            if (!keepRunning(ready) || !echo(static_cast<UnixFD *>(ready->data)->fd())) {
                // Both polls stay active, so the loop would not return without being stopped.
                uv_stop(ready->loop);
            }
        });
    };
    watch(polls[0], sockets.reader);
    watch(polls[1], sockets.writer);
    test::writeText(sockets.writer.fd(), "x");
    loop.run();
}

BENCHMARK(descriptorPingPongKemro);
BENCHMARK(descriptorPingPongLibuv);

class KemroWorker {
public:
    KemroWorker() { dispatcher_.attach(&loop_); }
    void run() { loop_.exec(); }
    void stop() { loop_.exit(); }
    void schedule(std::function<void()> work) { dispatcher_.schedule(std::move(work)); }

private:
    EventLoop loop_;
    EventDispatcher dispatcher_;
};

class LibuvWorker {
public:
    // The async handle keeps the loop alive while the queue is empty, so run() lasts until stop().
    LibuvWorker() { uv_async_init(loop_.get(), &wakeUp_, runBatch); }
    void run() { loop_.run(); }
    void stop() { uv_stop(loop_.get()); }

    void schedule(std::function<void()> work) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        // Sent after the push, so the wake-up finds the work, and after unlocking, so the loop
        // thread does not wake into a held mutex. Of libuv's loop and handle calls, this is the
        // one that other threads may make.
        uv_async_send(&wakeUp_);
    }

private:
    static void runBatch(uv_async_t *handle) {
        auto &self = *static_cast<LibuvWorker *>(handle->loop->data);
        std::unique_lock lock(self.mutex_);
        // Takes the whole queue, because libuv may merge several sends into one callback. The lock
        // is released before the work runs, so producers can go on queueing and a call may itself
        // schedule another.
        const auto batch = std::exchange(self.queue_, {});
        lock.unlock();
        for (const auto &work : batch) {
            work();
        }
    }

    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    uv_async_t wakeUp_{};
    // Last member, so it is destroyed first and closes `wakeUp_` while that still exists.
    RawLoop loop_{this};
};

/// Every benchmark thread is a producer that schedules a call and waits until it has run.
template <typename Worker>
void scheduleToRun(benchmark::State &state) {
    // Shared by the producers of one worker type. Thread 0 creates it before the measured loop and
    // destroys it after; the others touch it only inside, where the library makes all threads wait
    // for each other at the start and the end.
    static std::optional<Worker> worker;
    std::thread loopThread;
    if (state.thread_index() == 0) {
        worker.emplace();
        loopThread = std::thread([] { worker->run(); });
    }

    std::atomic<bool> ran;
    const auto start = now(CLOCK_MONOTONIC);
    for (auto _ : state) {
        // Reset before scheduling, or the true left by the last iteration would end the wait at
        // once. Waiting also keeps `ran` alive until the call that refers to it has run.
        ran = false;
        worker->schedule([&ran] { ran = true; });
        while (!ran) {
            std::this_thread::yield();
        }
    }
    state.counters["latency_us"] = {static_cast<double>(now(CLOCK_MONOTONIC) - start),
                                    benchmark::Counter::kAvgIterations};

    // Only thread 0 has a thread to join. The stop is scheduled so that it runs on the loop's own
    // thread, and the worker must outlive the join.
    if (loopThread.joinable()) {
        worker->schedule([] { worker->stop(); });
        loopThread.join();
        worker.reset();
    }
}

void producerCounts(benchmark::internal::Benchmark *benchmark) {
    // Wall time, because the work waited for happens on another thread.
    benchmark->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
}

BENCHMARK(scheduleToRun<KemroWorker>)->Apply(producerCounts);
BENCHMARK(scheduleToRun<LibuvWorker>)->Apply(producerCounts);

} // namespace
