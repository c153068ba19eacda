// File tests, path cleaning and splitting, retried reads and writes, and opening streams.

#include <kemro/utils/fs.h>

#include <kemro/internal/retry.h>

#include <kemro/utils/standardpath.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kemro::fs {
namespace {

constexpr auto npos = std::string_view::npos;

bool isAccessible(const std::string &path, mode_t type, int permissions) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == type &&
           access(path.c_str(), permissions) == 0;
}

/// The root keeps its one slash.
std::string_view dropTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

/// Takes the first segment, and the slashes after it, off a path that begins with no slash.
std::string_view takeSegment(std::string_view &path) {
    const auto segment = path.substr(0, path.find('/'));
    path.remove_prefix(std::min(path.find_first_not_of('/', segment.size()), path.size()));
    return segment;
}

/// 0, or the reason why `path` is no usable directory afterwards.
int makeDirectory(const std::string &path) {
    if (mkdir(path.c_str(), 0777) == 0) {
        return 0;
    }
    const int error = errno;
    return error == EEXIST && isdir(path) ? 0 : error;
}

bool makeDirectoryAndParents(const std::string &cleanedPath) {
    const int error = makeDirectory(cleanedPath);
    if (error != ENOENT) {
        return error == 0;
    }
    const auto slash = cleanedPath.rfind('/');
    const bool hasParent = slash != npos && slash > 0 && cleanedPath[slash - 1] != '/';
    return hasParent && makeDirectoryAndParents(cleanedPath.substr(0, slash)) &&
           makeDirectory(cleanedPath) == 0;
}

template <typename Owner>
UniqueFilePtr moveIntoStream(Owner &owner, const char *mode) {
    UniqueFilePtr stream(owner.isValid() ? fdopen(owner.fd(), mode) : nullptr);
    if (stream) {
        owner.release();
    }
    return stream;
}

} // namespace

bool isdir(const std::string &path) { return isAccessible(path, S_IFDIR, R_OK | X_OK); }

bool isreg(const std::string &path) { return isAccessible(path, S_IFREG, R_OK); }

bool isexe(const std::string &path) { return isAccessible(path, S_IFREG, R_OK | X_OK); }

bool islnk(const std::string &path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::int64_t modifiedTime(const std::string &path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mtime : 0;
}

std::optional<std::string> readlink(const std::string &path) {
    // A target that fills the buffer may have been cut short.
    for (std::string target(256, '\0');; target.resize(2 * target.size())) {
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (length < std::ssize(target)) {
            target.resize(length);
            return target;
        }
    }
}

bool makePath(const std::string &path) {
    if (isdir(path)) {
        return true;
    }
    const auto cleaned = cleanPath(path);
    return cleaned.find_first_not_of('/') == npos || makeDirectoryAndParents(cleaned);
}

std::string cleanPath(std::string_view path) {
    const auto rootLength = std::min(path.find_first_not_of('/'), path.size());
    std::string result;
    result.reserve(path.size());
    result = path.substr(0, rootLength);
    path.remove_prefix(rootLength);

    std::size_t removableSegments = 0;
    while (!path.empty()) {
        const auto segment = takeSegment(path);
        if (segment == ".." && removableSegments > 0) {
            const auto slash = result.rfind('/');
            result.resize(slash == npos ? 0 : std::max(slash, rootLength));
            --removableSegments;
        } else if (segment != ".") {
            if (result.size() > rootLength) {
                result += '/';
            }
            result += segment;
            removableSegments += segment == ".." ? 0 : 1;
        }
    }
    return result;
}

std::string dirName(std::string_view path) {
    if (path.size() <= 1) {
        return std::string(path);
    }
    const auto slash = dropTrailingSlashes(path).rfind('/');
    return std::string(slash == npos ? "." : dropTrailingSlashes(path.substr(0, slash + 1)));
}

std::string baseName(std::string_view path) {
    path = dropTrailingSlashes(path);
    const auto slash = path.rfind('/');
    return std::string(slash == npos || path == "/" ? path : path.substr(slash + 1));
}

ssize_t safeRead(int fd, void *buffer, std::size_t size) {
    return retryOnInterrupt([=] { return read(fd, buffer, size); });
}

ssize_t safeWrite(int fd, const void *data, std::size_t size) {
    return retryOnInterrupt([=] { return write(fd, data, size); });
}

UnixFD openRegular(const std::string &path) {
    auto fd = UnixFD::own(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || fstat(fd.fd(), &status) != 0) {
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        fd.reset();
        errno = EINVAL;
        return {};
    }
    // Readers of the file may rely on blocking reads; a regular file never waits anyway.
    if (fcntl(fd.fd(), F_SETFL, fcntl(fd.fd(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return {};
    }
    return fd;
}

UniqueFilePtr openFD(UnixFD &fd, const char *mode) { return moveIntoStream(fd, mode); }

UniqueFilePtr openFD(StandardPathFile &file, const char *mode) {
    return moveIntoStream(file, mode);
}

} // namespace kemro::fs
