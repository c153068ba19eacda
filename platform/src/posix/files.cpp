// Reading whole files, atomic replacement with stale temporaries removed, and file locks.

#include <kemro/platform/files.h>

#include <kemro/internal/atomicsave.h>
#include <kemro/internal/writeall.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

namespace kemro::platform {
namespace {

// Owns a descriptor for one scope, so each return in readWholeFile closes it. A negative number
// from a failed open may be held; the destructor leaves it alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    // A copy would close the same number twice, and by then it may belong to another file.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

// Must run before another call can change errno; in readWholeFile the value is built before the
// descriptor's destructor runs close.
std::error_code lastError() { return {errno, std::generic_category()}; }

std::string directoryOf(const std::string &path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// The error is dropped here: if the directory cannot be made, the open in FileLock fails and
// leaves fd_ negative.
void createParent(const std::string &path) {
    std::error_code error;
    std::filesystem::create_directories(directoryOf(path), error);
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

std::variant<std::string, std::error_code> readWholeFile(const std::string &path) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return lastError();
    }
    std::string text;
    if (const auto error = readToEnd(file.get(), text)) {
        return error;
    }
    return text;
}

// Turns a missing file into empty text, while another failure, such as a directory at that path,
// gives nullopt, so callers can tell the two apart.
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
    return atomicsave::save(path, 0666 & ~atomicsave::currentUmask(),
                            [&](int fd) { return writeAll(fd, text); });
}

std::string lockPathFor(const std::string &path) { return atomicsave::saveTarget(path) + ".lock"; }

FileLock::FileLock(const std::string &path) {
    createParent(path);
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_CLOEXEC
    // keeps programs started by exec from holding the lock.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return;
    }
    // Waits until the lock is free. A signal only restarts the wait; another failure sets fd_ to
    // -1 so that the destructor does not close it again.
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
