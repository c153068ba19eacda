// The event loop and its sources on libuv.

#include <kemro/utils/eventloop.h>

#include "microseconds.h"
#include "uvloop.h"

#include <kemro/utils/log.h>
#include <kemro/utils/trackableobject.h>

#include <cstdlib>
#include <list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kemro {
namespace {

[[gnu::noinline, gnu::cold]] void logFailure(int result, const char *failure) {
    KEMRO_LOGC(libuv_logcategory, Debug) << failure << " with error: " << result;
}

/// Whether a libuv call worked; a failure is logged.
bool succeeded(int result, const char *failure) {
    if (result < 0) [[unlikely]] {
        logFailure(result, failure);
    }
    return result >= 0;
}

/// What the descriptor, time and post sources have in common.
template <typename Interface, typename Callback>
class LibUVSource : public Interface, public LibUVSourceBase {
public:
    bool isEnabled() const final { return state() != Activation::Off; }
    void setEnabled(bool enabled) final { setState(enabled ? Activation::On : Activation::Off); }
    bool isOneShot() const final { return state() == Activation::OneShot; }
    void setOneShot() final { setState(Activation::OneShot); }

    ~LibUVSource() override {
        for (auto *call = call_; call; call = call->outer) {
            call->sourceDestroyed = true;
            if (!call->outer) {
                call->orphan = std::move(callback_);
            }
        }
    }

protected:
    LibUVSource(UVLoop &loop, Activation state, Callback callback)
        : LibUVSourceBase(loop, state), callback_(std::make_unique<Callback>(std::move(callback))) {
    }

    /// The callback's result, or nothing when it destroyed this source.
    /// No exception may unwind through libuv, which is written in C.
    std::optional<bool> runCallback(auto... args) noexcept {
        if (isOneShot()) {
            // libuv stops a timer before it calls it back.
            spendOneShot(std::is_same_v<Interface, EventSourceTime>);
        }
        Call call(call_);
        call_ = &call;
        bool result = false;
        try {
            result = (*callback_)(this, args...);
        } catch (const std::exception &error) {
            KEMRO_LOG(Fatal) << error.what();
        }
        if (call.sourceDestroyed) {
            return std::nullopt;
        }
        call_ = call.outer;
        return result;
    }

    /// Turns the source off when its callback returned false, else renews the handle if `spent`.
    void runAndRearm(bool spent, auto... args) noexcept {
        const auto result = runCallback(args...);
        if (result == false) {
            setEnabled(false);
        } else if (result == true && spent) {
            renewSpent();
        }
    }

private:
    /// A callback that is running, perhaps inside another run of it in a nested `exec`.
    struct Call {
        explicit Call(Call *outer) : outer(outer) {}

        Call *outer;
        bool sourceDestroyed = false;
        /// The callback of a source destroyed while the outermost call runs it, until it returns.
        std::unique_ptr<Callback> orphan;
    };

    // On the heap, so that a callback that destroys its source does not destroy itself.
    std::unique_ptr<Callback> callback_;
    Call *call_ = nullptr; // The innermost running call.
};

constexpr std::pair<IOEventFlag, uv_poll_event> pollEvents[] = {
    {IOEventFlag::Readable, UV_READABLE},
    {IOEventFlag::Writable, UV_WRITABLE},
    {IOEventFlag::HangUp, UV_DISCONNECT},
};

int toPollEvents(IOEventFlags flags) {
    int events = 0;
    for (const auto &[flag, event] : pollEvents) {
        events |= flags.test(flag) ? event : 0;
    }
    return events;
}

IOEventFlags fromPollEvents(int events) {
    IOEventFlags flags;
    for (const auto &[flag, event] : pollEvents) {
        if ((events & event) != 0) {
            flags |= flag;
        }
    }
    return flags;
}

class LibUVSourceIO final : public LibUVSource<EventSourceIO, IOCallback> {
public:
    LibUVSourceIO(UVLoop &loop, int fd, IOEventFlags events, IOCallback callback)
        : LibUVSource(loop, Activation::On, std::move(callback)), fd_(fd), events_(events) {
        resetEvent();
    }

    int fd() const override { return fd_; }
    IOEventFlags events() const override { return events_; }
    IOEventFlags revents() const override { return {}; }

    void setFd(int fd) override {
        if (std::exchange(fd_, fd) != fd) {
            resetEvent();
        }
    }

    void setEvents(IOEventFlags events) override {
        if (std::exchange(events_, events) != events) {
            resetEvent();
        }
    }

private:
    uv_handle_type handleType() const override { return UV_POLL; }

    bool initHandle(uv_loop_t &loop, uv_handle_t &handle) override {
        const int result = uv_poll_init(&loop, &as<uv_poll_t>(handle), fd_);
        KEMRO_LOGC_IF(libuv_logcategory, Debug, result < 0)
            << "Failed to init poll for fd: " << fd_ << " with error: " << result;
        return result >= 0;
    }

    bool startHandle(uv_handle_t &handle) override {
        return succeeded(uv_poll_start(&as<uv_poll_t>(handle), toPollEvents(events_), dispatch),
                         "Failed to start poll");
    }

    static void dispatch(uv_poll_t *handle, int status, int events) noexcept {
        auto &source = sourceOf<LibUVSourceIO>(handle);
        // After an error libuv has stopped the handle on its own.
        const bool failed = status < 0;
        const auto happened =
            fromPollEvents(events) | (failed ? IOEventFlag::Error : IOEventFlags());
        source.runAndRearm(failed, source.fd_, happened);
    }

    int fd_;
    IOEventFlags events_;
};

/// A time source; with an `EventCallback` a deferred call, whose callback is not given the time.
template <typename Callback>
class LibUVSourceTime final : public LibUVSource<EventSourceTime, Callback> {
    using Base = LibUVSource<EventSourceTime, Callback>;

public:
    LibUVSourceTime(UVLoop &loop, clockid_t clock, std::uint64_t time, std::uint64_t accuracy,
                    Callback callback)
        : Base(loop, Activation::OneShot, std::move(callback)), time_(time), clock_(clock),
          accuracy_(accuracy) {
        this->resetEvent();
    }

    std::uint64_t time() const override { return time_; }
    std::uint64_t accuracy() const override { return accuracy_; }
    void setAccuracy(std::uint64_t accuracy) override { accuracy_ = accuracy; }
    clockid_t clock() const override { return clock_; }

    void setTime(std::uint64_t time) override { setTime(time, false); }

    void setNextInterval(std::uint64_t usec) override {
        const auto current = now(clock_);
        setTime(saturatingAdd(current, usec),
                usec == 0 && current != endOfTime && isSteady(clock_));
    }

private:
    static constexpr bool isSteady(clockid_t clock) {
        return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW ||
               clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_BOOTTIME;
    }

    /// `reached`: the time has been read off a clock that never goes back, so it has still come
    /// when the timer starts, and the start need not read the clock again.
    void setTime(std::uint64_t time, bool reached) {
        time_ = time;
        reached_ = reached;
        this->resetEvent();
    }

    void init(UVLoop &loop) override {
        if (loop.inTimerPhase()) {
            loop.postpone(*this);
        } else {
            Base::init(loop);
        }
    }

    uv_handle_type handleType() const override { return UV_TIMER; }

    bool initHandle(uv_loop_t &loop, uv_handle_t &handle) override {
        return succeeded(uv_timer_init(&loop, &this->template as<uv_timer_t>(handle)),
                         "Failed to init timer");
    }

    bool startHandle(uv_handle_t &handle) override {
        auto &timer = this->template as<uv_timer_t>(handle);
        const auto timeout = millisecondsLeft();
        if (timeout > 0) {
            // libuv counts from its cached time, which is as old as this iteration.
            uv_update_time(timer.loop);
        }
        return succeeded(uv_timer_start(&timer, dispatch, timeout, 0), "Failed to start timer");
    }

    bool rearm(uv_handle_t &handle) override {
        auto &loop = UVLoop::of(handle.loop);
        if (!loop.inTimerPhase()) {
            return startHandle(handle);
        }
        uv_timer_stop(&this->template as<uv_timer_t>(handle));
        loop.postpone(*this);
        return true;
    }

    std::uint64_t millisecondsLeft() const {
        // Deferred calls have the time 0 and need not read the clock.
        const auto current = time_ == 0 || reached_ ? time_ : now(clock_);
        return current < time_ ? (time_ - current) / 1000 : 0;
    }

    static void dispatch(uv_timer_t *handle) noexcept {
        auto &source = Base::template sourceOf<LibUVSourceTime>(handle);
        auto &loop = UVLoop::of(handle->loop);
        loop.setInTimerPhase(true);
        if constexpr (std::is_same_v<Callback, TimeCallback>) {
            source.runAndRearm(true, source.time_);
        } else {
            source.runAndRearm(true);
        }
        loop.setInTimerPhase(false);
    }

    std::uint64_t time_;
    bool reached_ = false;
    clockid_t clock_;
    std::uint64_t accuracy_;
};

class LibUVSourcePost final : public LibUVSource<EventSource, EventCallback> {
public:
    LibUVSourcePost(UVLoop &loop, EventCallback callback)
        : LibUVSource(loop, Activation::On, std::move(callback)) {
        resetEvent();
    }

private:
    uv_handle_type handleType() const override { return UV_PREPARE; }

    bool initHandle(uv_loop_t &loop, uv_handle_t &handle) override {
        return succeeded(uv_prepare_init(&loop, &as<uv_prepare_t>(handle)),
                         "Failed to init prepare");
    }

    bool startHandle(uv_handle_t &handle) override {
        return succeeded(uv_prepare_start(&as<uv_prepare_t>(handle), dispatch),
                         "Failed to start prepare");
    }

    static void dispatch(uv_prepare_t *handle) noexcept {
        sourceOf<LibUVSourcePost>(handle).runCallback();
    }
};

class LibUVSourceExit final : public EventSource, public TrackableObject<LibUVSourceExit> {
public:
    explicit LibUVSourceExit(EventCallback callback)
        : callback_(std::make_shared<EventCallback>(std::move(callback))) {}

    bool isEnabled() const override { return state_ != Activation::Off; }
    void setEnabled(bool enabled) override { state_ = enabled ? Activation::On : Activation::Off; }
    bool isOneShot() const override { return state_ == Activation::OneShot; }
    void setOneShot() override { state_ = Activation::OneShot; }

    void run() {
        if (isOneShot()) {
            setEnabled(false);
        }
        const auto callback = callback_;
        try {
            (*callback)(this);
        } catch (const std::exception &) {
            std::abort();
        }
    }

private:
    Activation state_ = Activation::OneShot;
    std::shared_ptr<EventCallback> callback_;
};

} // namespace

class EventLoopPrivate {
public:
    void runExitSources() {
        // A list, because a callback may add to it; such a source still runs in this walk.
        for (const auto &reference : exitSources) {
            if (auto *source = reference.get(); source && source->isEnabled()) {
                source->run();
            }
        }
        exitSources.remove_if([](const auto &reference) { return !reference.isValid(); });
    }

    UVLoop loop;
    std::list<TrackableObjectReference<LibUVSourceExit>> exitSources;
};

EventLoop::EventLoop() : d_(std::make_unique<EventLoopPrivate>()) {}

EventLoop::~EventLoop() = default;

bool EventLoop::exec() {
    const int result = uv_run(&d_->loop.native(), UV_RUN_DEFAULT);
    d_->runExitSources();
    return result >= 0;
}

void EventLoop::exit() { uv_stop(&d_->loop.native()); }

std::unique_ptr<EventSourceIO> EventLoop::addIOEvent(int fd, IOEventFlags events,
                                                     IOCallback callback) {
    return std::make_unique<LibUVSourceIO>(d_->loop, fd, events, std::move(callback));
}

std::unique_ptr<EventSourceTime> EventLoop::addTimeEvent(clockid_t clock, std::uint64_t usec,
                                                         std::uint64_t accuracy,
                                                         TimeCallback callback) {
    return std::make_unique<LibUVSourceTime<TimeCallback>>(d_->loop, clock, usec, accuracy,
                                                           std::move(callback));
}

std::unique_ptr<EventSource> EventLoop::addDeferEvent(EventCallback callback) {
    return std::make_unique<LibUVSourceTime<EventCallback>>(d_->loop, CLOCK_MONOTONIC, 0, 0,
                                                            std::move(callback));
}

std::unique_ptr<EventSource> EventLoop::addPostEvent(EventCallback callback) {
    return std::make_unique<LibUVSourcePost>(d_->loop, std::move(callback));
}

std::unique_ptr<EventSource> EventLoop::addExitEvent(EventCallback callback) {
    auto source = std::make_unique<LibUVSourceExit>(std::move(callback));
    d_->exitSources.push_back(source->watch());
    return source;
}

const char *EventLoop::impl() { return "libuv"; }

void *EventLoop::nativeHandle() { return &d_->loop.native(); }

} // namespace kemro
