#include <kemro/platform/files.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <memory>

namespace kemro::platform {
namespace {

std::atomic<unsigned> temporaryCounter = 0;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

std::error_code lastError() { return {errno, std::generic_category()}; }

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

std::string directoryOf(const std::string &path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

void createParent(const std::string &path) {
    std::error_code error;
    std::filesystem::create_directories(directoryOf(path), error);
}

/// Temporary names carry the saver's process number, so that the leftovers of a saver that was
/// killed can be told from the files of one still at work.
std::string temporaryPathFor(const std::string &path) {
    return path + "_" + std::to_string(getpid()) + "_" + std::to_string(temporaryCounter++);
}

std::optional<pid_t> parsePid(std::string_view text) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return error == std::errc() && end == text.data() + text.size() && pid > 0 ? std::optional(pid)
                                                                               : std::nullopt;
}

bool isCounter(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The process that made `entry`, when it is a temporary file of the file named `name`.
std::optional<pid_t> saverOf(std::string_view entry, std::string_view name) {
    if (!entry.starts_with(name) || entry.substr(name.size(), 1) != "_") {
        return std::nullopt;
    }
    entry.remove_prefix(name.size() + 1);
    const auto split = entry.find('_');
    if (split == entry.npos || !isCounter(entry.substr(split + 1))) {
        return std::nullopt;
    }
    return parsePid(entry.substr(0, split));
}

bool isRunning(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

void removeStaleTemporaries(const std::string &path) {
    const std::unique_ptr<DIR, int (*)(DIR *)> stream(opendir(directoryOf(path).c_str()), closedir);
    if (!stream) {
        return;
    }
    const auto name = std::filesystem::path(path).filename().string();
    while (const dirent *entry = readdir(stream.get())) {
        if (const auto saver = saverOf(entry->d_name, name); saver && !isRunning(*saver)) {
            unlinkat(dirfd(stream.get()), entry->d_name, 0);
        }
    }
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// A file without a name where the system allows it, which vanishes with a killed saver;
/// otherwise the file `temporary`.
int createTemporary(const std::string &directory, const std::string &temporary) {
#ifdef O_TMPFILE
    // Naming the file at the end goes through its path in /proc.
    if (access("/proc/self/fd", X_OK) == 0) {
        const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return fd;
        }
    }
#endif
    return open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

bool hasName(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && status.st_nlink > 0;
}

/// Puts the written file in place of `path`.
bool commit(int fd, const std::string &temporary, const std::string &path) {
    if (hasName(fd)) {
        return rename(temporary.c_str(), path.c_str()) == 0;
    }
    const auto linkAs = [&](const std::string &name) {
        return linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    };
    // A link never replaces a file, so a file already there is replaced through a name.
    return linkAs(path) ||
           (errno == EEXIST && linkAs(temporary) && rename(temporary.c_str(), path.c_str()) == 0);
}

} // namespace

std::error_code readToEnd(int fd, std::string &text) {
    std::array<char, 8192> buffer;
    for (;;) {
        const auto got = read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0) {
            return {};
        } else if (errno != EINTR) {
            return lastError();
        }
    }
}

std::variant<std::string, std::error_code> readWholeFile(const std::string &path, Links links) {
    const Descriptor file(
        open(path.c_str(), O_RDONLY | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0)));
    if (file.get() < 0) {
        return lastError();
    }
    std::string text;
    if (const auto error = readToEnd(file.get(), text)) {
        return error;
    }
    return text;
}

std::optional<std::string> readExistingFile(const std::string &path) {
    auto result = readWholeFile(path);
    if (auto *text = std::get_if<std::string>(&result)) {
        return std::move(*text);
    }
    return std::get<std::error_code>(result) == std::errc::no_such_file_or_directory
               ? std::optional<std::string>("")
               : std::nullopt;
}

bool saveAtomically(const std::string &path, std::string_view text) {
    createParent(path);
    removeStaleTemporaries(path);
    const auto temporary = temporaryPathFor(path);
    // Only a dead process that had this process's number can have left the name.
    unlink(temporary.c_str());
    // Once fsync has succeeded close can report nothing more, and an unnamed file must stay open
    // until it is linked.
    const Descriptor file(createTemporary(directoryOf(path), temporary));
    if (file.get() >= 0 && writeAll(file.get(), text) && fsync(file.get()) == 0 &&
        commit(file.get(), temporary, path)) {
        return true;
    }
    unlink(temporary.c_str());
    return false;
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
