// Reads the install log that this run wrote, without following a link.

#include "logfile.h"

#include <kemro/platform/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kemro::installer {
namespace {

FileIdentity identityOf(const struct stat &status) {
    return {status.st_dev, status.st_ino, status.st_uid};
}

ReadError lastError() { return {std::strerror(errno)}; }

using FreshLog = std::variant<std::string, ReadError, NotThisRun>;

/// The bytes of the open file, when it is still the one that the name held.
FreshLog readOpened(int fd, const struct stat &named) {
    struct stat opened {};
    if (fstat(fd, &opened) != 0) {
        return lastError();
    }
    if (identityOf(opened) != identityOf(named)) {
        return NotThisRun{};
    }
    std::string bytes;
    if (const auto error = platform::readToEnd(fd, bytes)) {
        return ReadError{error.message()};
    }
    return bytes;
}

} // namespace

std::optional<FileIdentity> identityAt(const std::string &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

FreshLog readFreshLog(const std::string &path, const std::optional<FileIdentity> &before,
                      uid_t owner) {
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0) {
        // A run that never started, or could make no log, left none to read.
        if (errno == ENOENT || errno == ENOTDIR) {
            return NotThisRun{};
        }
        return lastError();
    }
    // The new log is made while the old file still exists, so it never takes the old one's
    // number; a file of another account is never this run's.
    if (!S_ISREG(named.st_mode) || named.st_uid != owner || identityOf(named) == before) {
        return NotThisRun{};
    }
    // Not blocking on a pipe that another account may have put in its place since.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return lastError();
    }
    auto result = readOpened(fd, named);
    close(fd);
    return result;
}

} // namespace kemro::installer
