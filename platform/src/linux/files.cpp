/*
 * Loads a file whole, replaces one by renaming a finished temporary over it, and holds an advisory
 * lock for the lifetime of an object. Saving takes no lock itself, so a caller that reads, edits
 * and saves has to hold one FileLock across all three steps.
 */
#include "../files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

namespace kemro::platform {
namespace {

// A write may take only part of the text, so the loop drops what was written and goes on with the
// rest.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const auto written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void createParent(const std::string &path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
}

} // namespace

std::optional<std::string> readExistingFile(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file counts as one without text; other failures to open give none, so callers
        // can tell the two apart.
        return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    }
    std::string text;
    std::array<char, 8192> buffer;
    for (;;) {
        const auto got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

bool saveAtomically(const std::string &path, std::string_view text) {
    createParent(path);
    // The temporary lies in the target's own directory, since rename cannot cross file systems.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The data is synced before the rename, so that the new name does not reach the disk ahead of
    // its contents.
    const bool written = writeAll(fd, text) && fsync(fd) == 0;
    // close comes first in the condition, so the descriptor is released even when writing failed.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

FileLock::FileLock(const std::string &path) {
    createParent(path);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        close(fd_); // Releases the lock.
    }
}

} // namespace kemro::platform
