#include <kemro/platform/dispatch.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace kemro::platform {

MainQueue::MainQueue() {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("Failed to create pipe");
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
}

MainQueue::~MainQueue() {
    close(wakeRead_);
    close(wakeWrite_);
}

void MainQueue::async(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    queued_.notify_all();
    // A full pipe is readable anyway.
    const char byte = 0;
    [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
}

std::function<void()> MainQueue::take() {
    const std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        std::array<char, 64> bytes;
        while (read(wakeRead_, bytes.data(), bytes.size()) > 0) {
        }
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
