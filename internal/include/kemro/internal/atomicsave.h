// The atomic replacement of a file, which the libraries and the platform layer share.
#pragma once

#include <kemro/internal/retry.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// A save writes a temporary file beside the file it replaces and renames it over that file once
// everything is on disk, so that a reader sees the old file or the new one, never a part. A
// symbolic link is written through: its target is replaced and the link stays. The temporary file
// has no name until it is committed where the system allows it, so that a killed saver leaves
// nothing. Where it has one, the name is of a form no user writes, "." name ".kemro5-save-" pid
// "-" counter, and later saves remove the files of exactly that form whose savers no longer run;
// they touch nothing else, so a user's "profile_2024_01" or "profile.1" stays.
namespace kemro::atomicsave {
namespace detail {

// Link chains longer than this are taken for loops, as the system does.
inline constexpr int maxLinkDepth = 40;

inline constexpr std::size_t defaultNameLimit = 255;

inline std::atomic<unsigned long> tempCounter = 0;

inline std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return path;
}

/// The directory that holds `path`: "." for a bare name.
inline std::string directoryOf(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    return slash == path.npos ? "."
                              : std::string(withoutTrailingSlashes(path.substr(0, slash + 1)));
}

inline std::string nameOf(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    return std::string(slash == path.npos || path == "/" ? path : path.substr(slash + 1));
}

inline std::string below(const std::string &directory, std::string_view name) {
    return directory.ends_with('/') ? directory + std::string(name)
                                    : directory + "/" + std::string(name);
}

inline std::optional<std::string> linkTarget(const std::string &path) {
    // A target that fills the buffer may have been cut short.
    for (std::string target(256, '\0');; target.resize(2 * target.size())) {
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
    }
}

inline bool isDirectory(const std::string &path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           access(path.c_str(), R_OK | X_OK) == 0;
}

inline bool makeDirectories(const std::string &directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return isDirectory(directory);
}

inline std::size_t nameLimit(const std::string &directory) {
    const long limit = pathconf(directory.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : defaultNameLimit;
}

/// Marks the temporary files of saves, between the name of the file saved and the saver's
/// process number.
inline constexpr std::string_view tempTag = ".kemro5-save-";

/// The name of the temporary file that process `pid` makes as its `counter`th for a save of the
/// file named `name`. The name is cut where the whole would pass the length limit.
inline std::string tempName(std::string_view name, unsigned long pid, unsigned long counter,
                            std::size_t limit) {
    std::string rest(tempTag);
    rest.append(std::to_string(pid)).append("-").append(std::to_string(counter));
    if (1 + name.size() + rest.size() > limit && limit > 1 + rest.size()) {
        name = name.substr(0, limit - 1 - rest.size());
    }
    std::string entry = ".";
    return entry.append(name).append(rest);
}

inline std::optional<unsigned long> parseNumber(std::string_view text) {
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size()
               ? std::optional(number)
               : std::nullopt;
}

/// The process that made the temporary file `entry` for a save of the file named `name`, where
/// `entry` is exactly the name that `tempName` gives that process.
inline std::optional<pid_t> saverOf(std::string_view entry, std::string_view name,
                                    std::size_t limit) {
    const auto counterStart = entry.rfind('-');
    const auto pidStart = counterStart == 0 || counterStart == entry.npos
                              ? entry.npos
                              : entry.rfind('-', counterStart - 1);
    if (!entry.starts_with('.') || pidStart == entry.npos ||
        !entry.substr(0, pidStart + 1).ends_with(tempTag)) {
        return std::nullopt;
    }
    const auto pid = parseNumber(entry.substr(pidStart + 1, counterStart - pidStart - 1));
    const auto counter = parseNumber(entry.substr(counterStart + 1));
    // Comparing with the name made anew also refuses numbers with leading zeros or out of range.
    if (!pid || !counter || *pid == 0 || *pid > static_cast<unsigned long>(INT_MAX) ||
        entry != tempName(name, *pid, *counter, limit)) {
        return std::nullopt;
    }
    return static_cast<pid_t>(*pid);
}

inline bool isRunning(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

inline std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace detail

namespace detail {

/// The mask that the system reports for this process, where it reports one.
inline std::optional<mode_t> reportedUmask() {
    const std::unique_ptr<FILE, int (*)(FILE *)> status(std::fopen("/proc/self/status", "re"),
                                                        std::fclose);
    if (!status) {
        return std::nullopt;
    }
    constexpr std::string_view field = "Umask:";
    char line[256];
    while (std::fgets(line, sizeof line, status.get())) {
        std::string_view text(line);
        if (!text.starts_with(field)) {
            continue;
        }
        text.remove_prefix(field.size());
        const auto digits = text.find_first_not_of(" \t");
        if (digits == text.npos) {
            return std::nullopt;
        }
        unsigned mask = 0;
        const auto *end = text.data() + text.size();
        const auto [rest, error] = std::from_chars(text.data() + digits, end, mask, 8);
        return error == std::errc() && mask <= 0777 ? std::optional(static_cast<mode_t>(mask))
                                                    : std::nullopt;
    }
    return std::nullopt;
}

} // namespace detail

/// The process's file mode creation mask. Where the system does not report it, reading it means
/// replacing it for a moment, and a file another thread makes meanwhile gets 022.
inline mode_t currentUmask() {
    if (const auto reported = detail::reportedUmask()) {
        return *reported;
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

/// The file that saving to `path` replaces: what a symbolic link there points to, where the
/// directory of that file exists; otherwise `path` itself.
inline std::string saveTarget(const std::string &path) {
    std::string target = path;
    for (int depth = 0; depth < detail::maxLinkDepth; ++depth) {
        const auto link = detail::linkTarget(target);
        if (!link) {
            break;
        }
        target = link->starts_with('/') ? *link : detail::below(detail::directoryOf(target), *link);
    }
    return target == path || detail::isDirectory(detail::directoryOf(target)) ? target : path;
}

/// A name for the temporary file of a save of `path`, beside it and unique to this process. It is
/// not longer than the length limit where the file's own name is near it.
inline std::string tempPathFor(const std::string &path) {
    const auto directory = detail::directoryOf(path);
    return detail::below(directory,
                         detail::tempName(detail::nameOf(path), getpid(), detail::tempCounter++,
                                          detail::nameLimit(directory)));
}

/// Removes the temporary files that savers of `path` which no longer run left behind.
inline void removeStaleTemps(const std::string &path) {
    const auto directory = detail::directoryOf(path);
    const auto name = detail::nameOf(path);
    const std::unique_ptr<DIR, int (*)(DIR *)> stream(opendir(directory.c_str()), closedir);
    if (!stream) {
        return;
    }
    const auto limit = detail::nameLimit(directory);
    while (const dirent *entry = readdir(stream.get())) {
        if (const auto saver = detail::saverOf(entry->d_name, name, limit);
            saver && !detail::isRunning(*saver)) {
            unlinkat(dirfd(stream.get()), entry->d_name, 0);
        }
    }
}

/// A new file, private to the user, that gets the name `tempPath` only with `nameTemp` where the
/// platform allows it, else at once; -1 when it cannot be made.
inline int createTemp(const std::string &tempPath) {
#ifdef O_TMPFILE
    // Naming the file later needs its path in /proc.
    if (detail::isDirectory("/proc/self/fd")) {
        const int fd =
            open(detail::directoryOf(tempPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return fd;
        }
    }
#endif
    const auto create = [&] {
        return open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    };
    int fd = create();
    // Only a dead process that had this process's number can have left the name.
    if (fd < 0 && errno == EEXIST && unlink(tempPath.c_str()) == 0) {
        fd = create();
    }
    return fd;
}

inline bool hasName(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && status.st_nlink > 0;
}

/// Gives the file of `fd` the name `tempPath` unless it has a name already.
inline bool nameTemp(int fd, const std::string &tempPath) {
    if (hasName(fd)) {
        return true;
    }
    const auto link = [&] {
        return linkat(AT_FDCWD, detail::procPath(fd).c_str(), AT_FDCWD, tempPath.c_str(),
                      AT_SYMLINK_FOLLOW) == 0;
    };
    return link() || (errno == EEXIST && unlink(tempPath.c_str()) == 0 && link());
}

/// A save under way: the file that it replaces and its temporary file.
struct Temp {
    int fd = -1; // -1 when the temporary file could not be made
    std::string target;
    std::string tempPath;
};

/// Gives the temporary file the mode of the file it replaces, so that a read-only file stays
/// one, or `newFileMode` where there is none.
inline void keepMode(int fd, const std::string &target, mode_t newFileMode) {
    struct stat replaced {};
    fchmod(fd, stat(target.c_str(), &replaced) == 0 ? replaced.st_mode & 0777 : newFileMode);
}

namespace detail {

/// The file that a save of `path` replaces, its directory made where it is missing, and the
/// leftovers of savers of that file that no longer run removed; none when the directory cannot
/// be made.
inline std::optional<std::string> prepareTarget(const std::string &path) {
    auto target = saveTarget(path);
    if (!makeDirectories(directoryOf(target))) {
        return std::nullopt;
    }
    removeStaleTemps(target);
    return target;
}

inline Temp started(int fd, std::string target, std::string tempPath, mode_t newFileMode) {
    if (fd < 0) {
        return {};
    }
    keepMode(fd, target, newFileMode);
    return {fd, std::move(target), std::move(tempPath)};
}

} // namespace detail

/// Starts a save of `path`, making the directory of the file it replaces when it is missing. The
/// temporary file has the mode that the file will have: that of the file it replaces, or
/// `newFileMode` for a new one.
inline Temp begin(const std::string &path, mode_t newFileMode) {
    auto target = detail::prepareTarget(path);
    if (!target) {
        return {};
    }
    auto tempPath = tempPathFor(*target);
    const int fd = createTemp(tempPath);
    return detail::started(fd, std::move(*target), std::move(tempPath), newFileMode);
}

/// Starts a save as `begin` does, for a caller that sees the temporary file by its path: it has
/// that name from the start, the target's followed by "_" and six characters that `mkstemp`
/// picks, the target's name cut where the whole would pass the length limit. As no later save can
/// tell such a file from a user's, one that a killed caller leaves stays.
inline Temp beginNamed(const std::string &path, mode_t newFileMode) {
    auto target = detail::prepareTarget(path);
    if (!target) {
        return {};
    }
    constexpr std::string_view pattern = "_XXXXXX";
    const auto directory = detail::directoryOf(*target);
    auto name = detail::nameOf(*target);
    if (const auto limit = detail::nameLimit(directory);
        name.size() + pattern.size() > limit && limit > pattern.size()) {
        name.resize(limit - pattern.size());
    }
    auto tempPath = detail::below(directory, name.append(pattern));
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    return detail::started(fd, std::move(*target), std::move(tempPath), newFileMode);
}

/// Puts the temporary file in place of `target` and closes `fd`. On failure the temporary file
/// is gone and the target is untouched.
inline bool commit(int fd, const std::string &tempPath, const std::string &target) {
    // A file system may report a failed write as late as either of these.
    const bool synced = retryOnInterrupt([&] { return fsync(fd); }) == 0;
    const bool named = synced && nameTemp(fd, tempPath);
    const bool closed = close(fd) == 0;
    if (named && closed && std::rename(tempPath.c_str(), target.c_str()) == 0) {
        return true;
    }
    unlink(tempPath.c_str());
    return false;
}

/// Closes `fd` and removes its temporary file; false when that fails.
inline bool discard(int fd, const std::string &tempPath) {
    const bool named = hasName(fd);
    close(fd);
    return !named || unlink(tempPath.c_str()) == 0;
}

/// Replaces `path` by what `write` writes to the descriptor it is given, keeping the mode of the
/// file replaced; a new file gets `newFileMode`. False, with the old file left as it was and
/// nothing else, when `write` returns false or the file cannot be made or committed; an exception
/// from `write` goes on after the temporary file is removed.
template <typename Write>
bool save(const std::string &path, mode_t newFileMode, Write &&write) {
    const auto temp = begin(path, newFileMode);
    if (temp.fd < 0) {
        return false;
    }
    bool written = false;
    try {
        written = write(temp.fd);
    } catch (...) {
        discard(temp.fd, temp.tempPath);
        throw;
    }
    if (!written) {
        discard(temp.fd, temp.tempPath);
        return false;
    }
    return commit(temp.fd, temp.tempPath, temp.target);
}

} // namespace kemro::atomicsave
