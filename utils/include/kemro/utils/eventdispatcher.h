// EventDispatcher, which lets any thread have work done on an event loop's thread.
#pragma once

#include <kemro/utils/export.h>

#include <functional>
#include <memory>

namespace kemro {

class EventLoop;
class EventDispatcherPrivate;

/// Lets any thread have work done on the thread of an event loop.
///
/// Only `schedule` and `eventLoop` may be called from other threads, and such calls must have
/// returned before the dispatcher is destroyed. Work that is still queued then never runs.
class KEMRO_EXPORT EventDispatcher {
public:
    /// Starts detached. Throws `std::runtime_error` when its pipe cannot be made.
    EventDispatcher();
    virtual ~EventDispatcher();

    EventDispatcher(const EventDispatcher &) = delete;
    EventDispatcher &operator=(const EventDispatcher &) = delete;

    /// Replaces any earlier attachment. While attached, the loop always has something to wait for.
    void attach(EventLoop *loop);
    void detach();
    /// The attached loop, or null.
    EventLoop *eventLoop() const;

    /// Queues `work` behind everything scheduled before it, without ever blocking. While detached
    /// the work is dropped. An empty function only wakes the loop.
    void schedule(std::function<void()> work);

private:
    std::unique_ptr<EventDispatcherPrivate> d_;
};

} // namespace kemro
