// Arbitrary icon theme cache files, whose lookups must stay within the file.

#include "fuzzer.h"
#include "icontheme/iconthemecache.h"

#include <kemro/utils/fs.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// A base directory with the subdirectories that the seeds list, made once per run.
class BaseDirectory {
public:
    BaseDirectory() : path_("/tmp/iconthemecache-fuzz-XXXXXX") {
        FUZZ_CHECK(mkdtemp(path_.data()) != nullptr);
        for (const auto *directory : {"16x16/apps", "48x48/apps", "scalable/apps"}) {
            FUZZ_CHECK(kemro::fs::makePath(path_ + "/" + directory));
        }
    }
    ~BaseDirectory() { std::filesystem::remove_all(path_); }

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

const std::string &baseDirectory() {
    static const BaseDirectory base;
    return base.path();
}

/// Writes the cache newer than every directory, so that only its contents decide.
std::string writeCache(std::string_view contents) {
    const auto path = baseDirectory() + "/icon-theme.cache";
    const auto fd =
        kemro::UnixFD::own(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    FUZZ_CHECK(fd.isValid());
    FUZZ_CHECK(kemro::fs::safeWrite(fd.fd(), contents.data(), contents.size()) ==
               static_cast<ssize_t>(contents.size()));
    const timespec future[2] = {{0, UTIME_NOW}, {4000000000, 0}};
    FUZZ_CHECK(futimens(fd.fd(), future) == 0);
    return path;
}

} // namespace

void fuzz(std::string_view input) {
    const kemro::IconThemeCache cache(writeCache(input));
    const bool valid = cache.isValid();
    for (const char *icon : {"a", "both", "only-svg", "icon7", "input-keyboard", "\xFF"}) {
        for (const auto &directory : cache.lookup(icon)) {
            // Every name comes from the file, together with its terminator.
            FUZZ_CHECK(valid);
            FUZZ_CHECK(directory.size() < 1024);
            FUZZ_CHECK(input.find(std::string(directory) + '\0') != input.npos);
        }
    }
}
