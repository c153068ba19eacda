// The main queue, run by the window loop, and the background work queue.

#include <kemro/platform/dispatch.h>

namespace kemro::platform {

void MainQueue::async(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        if (wake_) {
            wake_();
        }
    }
    queued_.notify_all();
}

void MainQueue::setWakeHandler(std::function<void()> handler) {
    const std::lock_guard lock(mutex_);
    wake_ = std::move(handler);
}

std::function<void()> MainQueue::take() {
    const std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        return {};
    }
    auto work = std::move(queue_.front());
    queue_.pop_front();
    return work;
}

int MainQueue::drain() {
    int ran = 0;
    while (auto work = take()) {
        work();
        ++ran;
    }
    return ran;
}

bool MainQueue::runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (drain() > 0) {
            continue;
        }
        std::unique_lock lock(mutex_);
        if (!queued_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) {
            return done();
        }
    }
    return true;
}

WorkQueue::WorkQueue() : thread_([this] { run(); }) {}

WorkQueue::~WorkQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    thread_.join();
}

void WorkQueue::async(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    queued_.notify_all();
}

void WorkQueue::run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        auto work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work();
    }
}

} // namespace kemro::platform
