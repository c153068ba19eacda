// FileStamp, which tells whether a file or directory changed since it was read.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace kemro {

/// What `stat` says of a file or directory that changes when it is replaced, rewritten or gains
/// or loses an entry: compared to tell whether what was read from it may be stale.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    std::timespec changed{};

    static FileStamp of(const struct stat &status) {
#ifdef __APPLE__
        return {true,           status.st_dev,       status.st_ino,
                status.st_size, status.st_mtimespec, status.st_ctimespec};
#else
        return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
#endif
    }

    /// The stamp of `path`, following links; a path that does not stat has the empty stamp.
    static FileStamp of(const std::string &path) {
        struct stat status {};
        return stat(path.c_str(), &status) == 0 ? of(status) : FileStamp{};
    }

    friend bool operator==(const FileStamp &a, const FileStamp &b) {
        const auto same = [](const std::timespec &x, const std::timespec &y) {
            return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
        };
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
               a.size == b.size && same(a.modified, b.modified) && same(a.changed, b.changed);
    }
};

} // namespace kemro
