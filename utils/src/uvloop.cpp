// The libuv loop that event sources run on, and their arming and disarming.

#include "uvloop.h"

#include <kemro/utils/eventloop.h>
#include <kemro/utils/log.h>
#include <kemro/utils/unixfd.h>

#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace kemro {
namespace {

/// Whether libuv has made its process-wide descriptors, which it aborts on failing to make.
std::atomic<bool> backEndSetUp = false;

/// 0 when `pairs` pairs of descriptors can be opened, else the error. libuv would fail midway and,
/// in some versions, leave the descriptor of its back end open.
int descriptorShortage(int pairs) {
    std::vector<UnixFD> reserved;
    for (int i = 0; i < pairs; ++i) {
        int ends[2];
        if (pipe(ends) != 0) {
            return errno;
        }
        reserved.push_back(UnixFD::own(ends[0]));
        reserved.push_back(UnixFD::own(ends[1]));
    }
    return 0;
}

} // namespace

LibUVSourceBase::LibUVSourceBase(UVLoop &loop, Activation state) : loop_(&loop), state_(state) {
    loop.sources_.push_back(*this);
}

LibUVSourceBase::~LibUVSourceBase() { cleanup(); }

void LibUVSourceBase::resetEvent() {
    postponedNode_.unlink();
    if (state_ == Activation::Off || !loop_) {
        cleanup();
    } else if (!handle_ || !rearm(*handle_)) {
        cleanup();
        init(*loop_);
    }
}

void LibUVSourceBase::renewSpent() {
    if (state_ == Activation::Off) {
        return;
    }
    if (postponedNode_.isInList()) {
        // All that resetEvent would do to a source queued while its timer is stopped.
        postponedNode_.unlink();
        loop_->postponed_.push_back(*this);
    } else {
        resetEvent();
    }
}

void LibUVSourceBase::init(UVLoop &loop) {
    const auto type = handleType();
    auto *handle = loop.handles_.take(type);
    if (!initHandle(loop.native(), *handle)) {
        loop.handles_.give(type, handle);
        return;
    }
    // From here on libuv knows the handle, and only closing it may free it.
    handle_ = handle;
    handle_->data = this;
    if (!startHandle(*handle_)) {
        cleanup();
    }
}

void LibUVSourceBase::cleanup() {
    postponedNode_.unlink();
    if (auto *handle = std::exchange(handle_, nullptr)) {
        handle->data = nullptr;
        uv_close(handle, UVLoop::recycle);
    }
}

namespace {

/// A kept handle's memory is off limits, but for the link in its `data`, so that AddressSanitizer
/// still catches a use of a closed handle.
void markKept(uv_handle_t *handle, std::size_t size) noexcept {
    ASAN_POISON_MEMORY_REGION(handle, size);
    ASAN_UNPOISON_MEMORY_REGION(&handle->data, sizeof(handle->data));
}

void markTaken(uv_handle_t *handle, std::size_t size) noexcept {
    ASAN_UNPOISON_MEMORY_REGION(handle, size);
}

} // namespace

HandlePool::~HandlePool() {
    for (std::size_t type = 0; type < freeLists_.size(); ++type) {
        const auto size = uv_handle_size(static_cast<uv_handle_type>(type));
        for (auto &list = freeLists_[type]; auto *handle = list.first;) {
            list.first = static_cast<uv_handle_t *>(handle->data);
            markTaken(handle, size);
            ::operator delete(handle);
        }
    }
}

uv_handle_t *HandlePool::take(uv_handle_type type) {
    // libuv handles are plain C structures, allocated the same way whatever their type.
    const auto size = uv_handle_size(type);
    auto &list = freeLists_[type];
    void *memory = list.first;
    if (memory) {
        list.first = static_cast<uv_handle_t *>(list.first->data);
        --list.size;
        markTaken(static_cast<uv_handle_t *>(memory), size);
    } else {
        memory = ::operator new(size);
    }
    return static_cast<uv_handle_t *>(std::memset(memory, 0, size));
}

void HandlePool::give(uv_handle_type type, uv_handle_t *handle) noexcept {
    auto &list = freeLists_[type];
    if (list.size == maxKept) {
        ::operator delete(handle);
        return;
    }
    handle->data = list.first;
    list.first = handle;
    ++list.size;
    markKept(handle, uv_handle_size(type));
}

UVLoop::UVLoop() {
    // The back end, the loop's signal pipe and its wake-up descriptor, and once per process the
    // signal pipe shared by all loops.
    if (const int error = descriptorShortage(backEndSetUp ? 2 : 3)) {
        throw EventLoopException(error);
    }
    if (const int error = uv_loop_init(&loop_); error < 0) {
        throw EventLoopException(-error);
    }
    backEndSetUp = true;
    loop_.data = this;
    uv_prepare_init(&loop_, &starter_);
}

UVLoop::~UVLoop() {
    for (auto &source : sources_) {
        source.cleanup();
        source.loop_ = nullptr;
    }
    uv_close(reinterpret_cast<uv_handle_t *>(&starter_), nullptr);

    int result = uv_loop_close(&loop_);
    KEMRO_LOG(Debug) << "UVLoop close: " << result;
    if (result != 0) {
        // Closing a handle takes an iteration to complete.
        while (uv_run(&loop_, UV_RUN_ONCE) != 0) {
        }
        result = uv_loop_close(&loop_);
        KEMRO_LOG(Debug) << "UVLoop close r2: " << result;
    }
}

void UVLoop::recycle(uv_handle_t *closed) noexcept {
    of(closed->loop).handles_.give(closed->type, closed);
}

void UVLoop::postpone(LibUVSourceBase &source) {
    postponed_.push_back(source);
    uv_prepare_start(&starter_, startPostponed);
}

void UVLoop::startPostponed(uv_prepare_t *starter) noexcept {
    uv_prepare_stop(starter);
    auto &postponed = of(starter->loop).postponed_;
    while (!postponed.empty()) {
        postponed.front().resetEvent();
    }
}

} // namespace kemro
