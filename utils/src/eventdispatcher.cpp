// The event dispatcher: work queued from any thread and run on the loop's thread.

#include <kemro/utils/eventdispatcher.h>

#include <kemro/utils/eventloop.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/unixfd.h>

#include <uv.h>

#include <array>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace kemro {
namespace {

/// A non-blocking, close-on-exec pipe that is readable from `notify` until `drain`.
class SelfPipe {
public:
    SelfPipe() {
        std::array<int, 2> fds{};
        if (const int error = uv_pipe(fds.data(), UV_NONBLOCK_PIPE, UV_NONBLOCK_PIPE)) {
            throw std::system_error(-error, std::generic_category(), "Failed to create pipe");
        }
        readEnd_.give(fds[0]);
        writeEnd_.give(fds[1]);
    }

    int fd() const { return readEnd_.fd(); }

    void notify() const {
        // Fails only when the pipe is full, and then it is readable anyway.
        const char byte = 0;
        fs::safeWrite(writeEnd_.fd(), &byte, 1);
    }

    void drain() const {
        std::array<char, 256> bytes;
        while (fs::safeRead(fd(), bytes.data(), bytes.size()) == std::ssize(bytes)) {
        }
    }

private:
    UnixFD readEnd_;
    UnixFD writeEnd_;
};

} // namespace

class EventDispatcherPrivate {
public:
    using Batch = std::vector<std::function<void()>>;

    /// Whether the loop has to be woken for it. Work behind other work shares that one's wake-up.
    bool enqueue(std::function<void()> &&work) {
        const std::lock_guard lock(mutex);
        if (!source) {
            return false;
        }
        queue.push_back(std::move(work));
        return queue.size() == 1;
    }

    Batch takeBatch() {
        // Draining comes first: afterwards it could swallow the wake-up of the next batch.
        pipe.drain();
        const std::lock_guard lock(mutex);
        return std::exchange(queue, {});
    }

    // Declared before the source, so that the pipe is never closed while it is watched.
    SelfPipe pipe;

    std::mutex mutex; // Guards the fields below.
    Batch queue;
    std::unique_ptr<EventSourceIO> source;
    EventLoop *loop = nullptr;
};

EventDispatcher::EventDispatcher() : d_(std::make_unique<EventDispatcherPrivate>()) {}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::attach(EventLoop *loop) {
    const auto runBatch = [this](EventSourceIO *, int, IOEventFlags) {
        // The batch is a local, because the work may destroy the dispatcher.
        for (auto &work : d_->takeBatch()) {
            std::exchange(work, nullptr)();
        }
        return true;
    };
    const std::lock_guard lock(d_->mutex);
    // The old source goes first, since a loop refuses a second watch on one descriptor.
    d_->source.reset();
    d_->source = loop->addIOEvent(d_->pipe.fd(), IOEventFlag::Readable, runBatch);
    d_->loop = loop;
}

void EventDispatcher::detach() {
    const std::lock_guard lock(d_->mutex);
    d_->source.reset();
    d_->loop = nullptr;
}

EventLoop *EventDispatcher::eventLoop() const {
    const std::lock_guard lock(d_->mutex);
    return d_->loop;
}

void EventDispatcher::schedule(std::function<void()> work) {
    if (!work || d_->enqueue(std::move(work))) {
        d_->pipe.notify();
    }
}

} // namespace kemro
