// Owning, duplicating and closing file descriptors.

#include <kemro/utils/unixfd.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace kemro {

UnixFD::UnixFD(int fd, int min) : fd_(fcntl(fd, F_DUPFD_CLOEXEC, min)) {
    if (!isValid()) {
        throw std::runtime_error("Failed to dup file descriptor");
    }
}

void UnixFD::set(int fd, int min) { *this = fd == -1 ? UnixFD() : UnixFD(fd, min); }

void UnixFD::give(int fd) noexcept {
    const int previous = std::exchange(fd_, fd);
    if (previous != -1 && previous != fd) {
        // Never retried: an interrupted close has already released the number for other threads.
        close(previous);
    }
}

} // namespace kemro
