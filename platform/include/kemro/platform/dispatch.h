// MainQueue, the work of the main thread, and WorkQueue, a background thread's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kemro::platform {

/// Work for the main thread, run in the order it was submitted from any thread.
class MainQueue {
public:
    MainQueue() = default;

    MainQueue(const MainQueue &) = delete;
    MainQueue &operator=(const MainQueue &) = delete;

    void async(std::function<void()> work);

    /// Runs every item queued now, and those that they queue; returns how many ran.
    int drain();

    /// Runs items until `done` holds or `timeout` passes; returns whether `done` holds.
    bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

private:
    // Its window loop waits for window events and queued work at once.
    friend class Application;

    /// Called, under the queue's lock, each time work is queued.
    void setWakeHandler(std::function<void()> handler);
    std::function<void()> take();

    std::mutex mutex_; // Guards the queue and the wake handler.
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> wake_;
};

/// One background thread that runs work items in submission order. Destruction finishes the
/// items already submitted.
class WorkQueue {
public:
    WorkQueue();
    ~WorkQueue();

    WorkQueue(const WorkQueue &) = delete;
    WorkQueue &operator=(const WorkQueue &) = delete;

    void async(std::function<void()> work);

private:
    void run();

    std::mutex mutex_; // Guards the queue and the stop flag.
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    // Last, so that the thread starts after, and is joined before, everything it uses.
    std::thread thread_;
};

} // namespace kemro::platform
