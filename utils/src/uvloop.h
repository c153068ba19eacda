// UVLoop and LibUVSourceBase, the libuv side of the event loop.
#pragma once

#include <kemro/utils/intrusivelist.h>

#include <uv.h>

#include <array>
#include <cstddef>
#include <utility>

namespace kemro {

enum class Activation { Off, OneShot, On };

class UVLoop;

/// A source that has a libuv handle while it is armed, and none while it is off.
class LibUVSourceBase {
public:
    virtual ~LibUVSourceBase();

    LibUVSourceBase(const LibUVSourceBase &) = delete;
    LibUVSourceBase &operator=(const LibUVSourceBase &) = delete;

protected:
    LibUVSourceBase(UVLoop &loop, Activation state);

    Activation state() const { return state_; }
    /// Turning off closes the handle, also one kept by `spendOneShot`.
    void setState(Activation state) {
        if (std::exchange(state_, state) != state || (state == Activation::Off && handle_)) {
            resetEvent();
        }
    }
    /// Turns a one-shot source off as it fires. A handle that stopped as it fired is kept for the
    /// next arming, since a stopped handle keeps no loop running; any other handle is closed.
    void spendOneShot(bool handleStopped) {
        if (handleStopped) {
            state_ = Activation::Off;
        } else {
            setState(Activation::Off);
        }
    }

    /// Makes the handle match the present settings: re-armed where the source can, else replaced.
    void resetEvent();
    /// `resetEvent` for a handle that has fired, which the callback may have queued already. An
    /// off source keeps it, stopped.
    void renewSpent();

    /// Makes the handle. When a step fails, the source keeps its state but stays without one.
    virtual void init(UVLoop &loop);
    virtual uv_handle_type handleType() const = 0;
    virtual bool initHandle(uv_loop_t &loop, uv_handle_t &handle) = 0;
    virtual bool startHandle(uv_handle_t &handle) = 0;
    /// Arms the present handle again, if this kind of source can; false to have it replaced.
    virtual bool rearm(uv_handle_t &) { return false; }

    /// The handle as its own libuv type.
    template <typename Handle>
    static Handle &as(uv_handle_t &handle) {
        return reinterpret_cast<Handle &>(handle);
    }

    template <typename Source, typename Handle>
    static Source &sourceOf(const Handle *handle) {
        return static_cast<Source &>(*static_cast<LibUVSourceBase *>(handle->data));
    }

private:
    friend class UVLoop;

    void cleanup();

    UVLoop *loop_;                  // Null once the loop is gone.
    uv_handle_t *handle_ = nullptr; // Allocated at its own type's size.
    Activation state_;
    IntrusiveListNode loopNode_;
    IntrusiveListNode postponedNode_;
};

/// The memory of closed handles, kept per type for the next handle of that type.
class HandlePool {
public:
    HandlePool() = default;
    ~HandlePool();

    HandlePool(const HandlePool &) = delete;
    HandlePool &operator=(const HandlePool &) = delete;

    /// Zeroed memory of the type's size.
    uv_handle_t *take(uv_handle_type type);
    /// Takes back memory from `take` that libuv no longer knows: closed or never initialised.
    void give(uv_handle_type type, uv_handle_t *handle) noexcept;

private:
    // Enough for the sources that come and go within an iteration, without hoarding after a burst.
    static constexpr std::size_t maxKept = 64;

    /// Chained through the handles' `data`, which a closed handle no longer needs.
    struct FreeList {
        uv_handle_t *first = nullptr;
        std::size_t size = 0;
    };

    std::array<FreeList, UV_HANDLE_TYPE_MAX> freeLists_;
};

/// Owns the libuv loop, and cuts its sources loose when it goes.
///
/// libuv before 1.48 runs a timer that is started inside the timer phase in that same phase as soon
/// as it is due, so a source that keeps re-arming itself would starve everything else. Such timers
/// are therefore postponed: they are started after the phase, just before the loop waits.
class UVLoop {
public:
    UVLoop();
    ~UVLoop();

    UVLoop(const UVLoop &) = delete;
    UVLoop &operator=(const UVLoop &) = delete;

    static UVLoop &of(const uv_loop_t *loop) { return *static_cast<UVLoop *>(loop->data); }
    uv_loop_t &native() { return loop_; }

    bool inTimerPhase() const { return inTimerPhase_; }
    void setInTimerPhase(bool inside) { inTimerPhase_ = inside; }
    void postpone(LibUVSourceBase &source);

private:
    friend class LibUVSourceBase;

    template <IntrusiveListNode LibUVSourceBase::*node>
    using SourceList =
        IntrusiveList<LibUVSourceBase, IntrusiveListMemberNodeGetter<LibUVSourceBase, node>>;

    static void startPostponed(uv_prepare_t *starter) noexcept;
    static void recycle(uv_handle_t *closed) noexcept;

    HandlePool handles_; // Outlives the loop, whose closing hands back the last handles.
    uv_loop_t loop_{};
    uv_prepare_t starter_{};
    SourceList<&LibUVSourceBase::loopNode_> sources_;
    SourceList<&LibUVSourceBase::postponedNode_> postponed_;
    bool inTimerPhase_ = false;
};

} // namespace kemro
