#include "savefile.h"

#include <kemro/utils/fs.h>
#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <optional>
#include <string_view>

namespace kemro {
namespace {

// Link chains longer than this are taken for loops, as the system does.
constexpr int maxLinkDepth = 40;

constexpr std::size_t defaultNameLimit = 255;

std::atomic<unsigned> tempCounter = 0;

std::size_t nameLimit(const std::string &directory) {
    const long limit = pathconf(directory.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : defaultNameLimit;
}

std::optional<unsigned long> parseNumber(std::string_view text) {
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size()
               ? std::optional(number)
               : std::nullopt;
}

/// The process that made the temporary file `entry` of a file named `name`, if it is one.
std::optional<pid_t> saverOf(std::string_view entry, std::string_view name) {
    // entry = prefix "_" pid "_" counter, the prefix being the name or, cut, as long as it.
    const auto counterStart = entry.rfind('_');
    const auto pidStart = counterStart == 0 || counterStart == entry.npos
                              ? entry.npos
                              : entry.rfind('_', counterStart - 1);
    if (pidStart == entry.npos || !parseNumber(entry.substr(counterStart + 1))) {
        return std::nullopt;
    }
    const auto prefix = entry.substr(0, pidStart);
    const bool ofName = prefix == name || (name.starts_with(prefix) && entry.size() == name.size());
    const auto pid = parseNumber(entry.substr(pidStart + 1, counterStart - pidStart - 1));
    return ofName && pid ? std::optional(static_cast<pid_t>(*pid)) : std::nullopt;
}

bool isRunning(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace

std::string saveTarget(const std::string &path) {
    std::string target = path;
    for (int depth = 0; depth < maxLinkDepth; ++depth) {
        const auto link = fs::readlink(target);
        if (!link) {
            break;
        }
        target = link->starts_with('/') ? *link : stringutils::joinPath(fs::dirName(target), *link);
    }
    return target == path || fs::isdir(fs::dirName(target)) ? target : path;
}

std::string tempPathFor(const std::string &path) {
    const auto directory = fs::dirName(path);
    auto name = fs::baseName(path);
    const auto suffix =
        stringutils::concat("_", std::to_string(getpid()), "_", std::to_string(tempCounter++));
    if (name.size() + suffix.size() > nameLimit(directory) && name.size() > suffix.size()) {
        name.resize(name.size() - suffix.size());
    }
    return stringutils::joinPath(directory, name + suffix);
}

void removeStaleTemps(const std::string &path) {
    const auto directory = fs::dirName(path);
    const auto name = fs::baseName(path);
    const UniqueCPtr<DIR, closedir> stream(opendir(directory.c_str()));
    if (!stream) {
        return;
    }
    while (const dirent *entry = readdir(stream.get())) {
        if (const auto saver = saverOf(entry->d_name, name); saver && !isRunning(*saver)) {
            unlinkat(dirfd(stream.get()), entry->d_name, 0);
        }
    }
}

UnixFD createTemp(const std::string &tempPath) {
#ifdef O_TMPFILE
    // Naming the file later needs its path in /proc.
    if (fs::isdir("/proc/self/fd")) {
        auto fd = UnixFD::own(
            open(fs::dirName(tempPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (fd.isValid()) {
            return fd;
        }
    }
#endif
    const auto create = [&] {
        return UnixFD::own(open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    };
    auto fd = create();
    // Only a dead process that had this process's number can have left the name.
    if (!fd.isValid() && errno == EEXIST && unlink(tempPath.c_str()) == 0) {
        fd = create();
    }
    return fd;
}

bool hasName(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && status.st_nlink > 0;
}

bool nameTemp(int fd, const std::string &tempPath) {
    if (hasName(fd)) {
        return true;
    }
    const auto link = [&] {
        return linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, tempPath.c_str(),
                      AT_SYMLINK_FOLLOW) == 0;
    };
    return link() || (errno == EEXIST && unlink(tempPath.c_str()) == 0 && link());
}

} // namespace kemro
