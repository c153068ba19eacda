#include "logfile.h"

#include <kemro/platform/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kemro::installer {
namespace {

std::string describe(const std::string &path, const char *problem) {
    return "The log file " + path + " " + problem + "; remove it and try again.";
}

} // namespace

std::optional<std::string> prepareLogFile(const std::string &path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return std::nullopt;
    }
    struct stat status {};
    if (errno != EEXIST || lstat(path.c_str(), &status) != 0) {
        return "The log file " + path + " cannot be created: " + std::strerror(errno) + ".";
    }
    // In the sticky /tmp nobody else can replace a file of the user's after these checks.
    if (S_ISLNK(status.st_mode)) {
        return describe(path, "is a symbolic link");
    }
    if (!S_ISREG(status.st_mode)) {
        return describe(path, "is not a regular file");
    }
    if (status.st_uid != geteuid()) {
        return describe(path, "belongs to another user");
    }
    // A second name would let the privileged write reach a file that is not the log.
    if (status.st_nlink != 1) {
        return describe(path, "has other names (hard links)");
    }
    return std::nullopt;
}

std::variant<std::string, ReadError> readLogFile(const std::string &path) {
    auto result = platform::readWholeFile(path, platform::Links::refuse);
    if (const auto *error = std::get_if<std::error_code>(&result)) {
        return ReadError{std::strerror(error->value())};
    }
    return std::get<std::string>(std::move(result));
}

} // namespace kemro::installer
