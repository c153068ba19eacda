// UnixFD, an owned file descriptor.
#pragma once

#include <kemro/utils/export.h>

#include <utility>

namespace kemro {

/// Owns a file descriptor and closes it.
class KEMRO_EXPORT UnixFD {
public:
    UnixFD() noexcept = default;
    /// Holds a close-on-exec duplicate of `fd`, numbered `min` or higher; the caller keeps `fd`.
    /// Throws `std::runtime_error` when it cannot be duplicated.
    explicit UnixFD(int fd, int min = 0);
    ~UnixFD() { reset(); }

    UnixFD(UnixFD &&other) noexcept : fd_(other.release()) {}
    UnixFD &operator=(UnixFD &&other) noexcept {
        give(other.release());
        return *this;
    }

    /// Takes over `fd` itself, as `give` does.
    [[nodiscard]] static UnixFD own(int fd) noexcept {
        UnixFD owner;
        owner.give(fd);
        return owner;
    }

    bool isValid() const noexcept { return fd_ != -1; }
    /// The descriptor, or -1.
    int fd() const noexcept { return fd_; }

    /// Replaces the descriptor by a duplicate of `fd`, as the constructor makes it; -1 resets.
    void set(int fd, int min = 0);
    /// Replaces the descriptor by `fd` itself, which the caller no longer owns; -1 resets.
    void give(int fd) noexcept;
    /// Hands the descriptor to the caller without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    void reset() noexcept { give(-1); }

private:
    int fd_ = -1;
};

} // namespace kemro
