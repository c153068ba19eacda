// EventLoop and the sources that it waits for: descriptors, timers, deferred, post and exit work.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/flags.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kemro {

enum class IOEventFlag : std::uint32_t {
    Readable = 0x1,
    Writable = 0x2,
    /// Always reported, whether it is watched for or not.
    Error = 0x4,
    /// The peer hung up. On Linux only sockets report it; a pipe turns `Readable` instead.
    HangUp = 0x8,
};
using IOEventFlags = Flags<IOEventFlag>;

/// The time of a clock in microseconds; all ones when it cannot be read or represented.
KEMRO_EXPORT std::uint64_t now(clockid_t clock);

/// The back end failed; the message describes the `errno` value.
class KEMRO_EXPORT EventLoopException : public std::runtime_error {
public:
    explicit EventLoopException(int error);
    ~EventLoopException() override;

    int error() const noexcept { return error_; }

private:
    int error_;
};

/// Something that a loop waits for. A source is off, one-shot (it turns off just before its
/// callback runs) or on. Destroying it stops it, even from inside its own callback, and it may
/// outlive its loop.
class KEMRO_EXPORT EventSource {
public:
    EventSource() = default;
    virtual ~EventSource();

    EventSource(const EventSource &) = delete;
    EventSource &operator=(const EventSource &) = delete;

    /// Whether it is one-shot or on.
    virtual bool isEnabled() const = 0;
    /// Turns it on, that is repeating, or off.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isOneShot() const = 0;
    /// Arms it for one more shot.
    virtual void setOneShot() = 0;
};

class KEMRO_EXPORT EventSourceIO : public EventSource {
public:
    ~EventSourceIO() override;

    virtual int fd() const = 0;
    virtual void setFd(int fd) = 0;
    virtual IOEventFlags events() const = 0;
    virtual void setEvents(IOEventFlags events) = 0;
    /// Always empty: what happened is passed to the callback only.
    virtual IOEventFlags revents() const = 0;
};

/// Times are absolute, in the microseconds of `now(clock())`. The wait is rounded down to whole
/// milliseconds, so a source may fire slightly early.
class KEMRO_EXPORT EventSourceTime : public EventSource {
public:
    ~EventSourceTime() override;

    /// Sets the time to `usec` from now.
    virtual void setNextInterval(std::uint64_t usec);
    virtual std::uint64_t time() const = 0;
    /// Does not turn on a source that is off.
    virtual void setTime(std::uint64_t time) = 0;
    /// Only stored: it has no influence on when the source fires.
    virtual std::uint64_t accuracy() const = 0;
    virtual void setAccuracy(std::uint64_t accuracy) = 0;
    virtual clockid_t clock() const = 0;
};

// A descriptor, time or deferred callback that returns false turns its source off; the results of
// post and exit callbacks are ignored. A `std::exception` that escapes any of them aborts.
using IOCallback = std::function<bool(EventSourceIO *source, int fd, IOEventFlags happened)>;
using TimeCallback = std::function<bool(EventSourceTime *source, std::uint64_t time)>;
using EventCallback = std::function<bool(EventSource *source)>;

class EventLoopPrivate;

/// An event loop. It and its sources belong to one thread; other threads use an `EventDispatcher`.
class KEMRO_EXPORT EventLoop {
public:
    /// Throws `EventLoopException` when the back end cannot be set up.
    EventLoop();
    virtual ~EventLoop();

    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    /// Runs until `exit` is called or nothing is left to wait for, then runs the exit sources.
    bool exec();
    /// Ends the running `exec` after this iteration, or else the next one before its first.
    void exit();

    /// Starts on, and reports `fd` in every iteration in which it is ready. The descriptor is made
    /// non-blocking and must stay open while it is watched. One that cannot be watched (it is
    /// invalid, a regular file or already watched) is logged and leaves the source inert.
    [[nodiscard]] std::unique_ptr<EventSourceIO> addIOEvent(int fd, IOEventFlags events,
                                                            IOCallback callback);

    /// Starts one-shot. A source whose time has come fires once per iteration for as long as it is
    /// enabled, so the callback of a repeating one has to move the time on.
    [[nodiscard]] std::unique_ptr<EventSourceTime> addTimeEvent(clockid_t clock, std::uint64_t usec,
                                                                std::uint64_t accuracy,
                                                                TimeCallback callback);

    /// Starts one-shot and fires in the next iteration.
    [[nodiscard]] std::unique_ptr<EventSource> addDeferEvent(EventCallback callback);

    /// Starts on and fires in every iteration, before the loop waits.
    [[nodiscard]] std::unique_ptr<EventSource> addPostEvent(EventCallback callback);

    /// Starts one-shot and fires at the end of `exec`, after the exit sources added before it.
    [[nodiscard]] std::unique_ptr<EventSource> addExitEvent(EventCallback callback);

    /// The name of the back end.
    static const char *impl();
    /// The `uv_loop_t`. Handles made on it directly must be closed before the loop is destroyed.
    void *nativeHandle();

private:
    std::unique_ptr<EventLoopPrivate> d_;
};

} // namespace kemro
