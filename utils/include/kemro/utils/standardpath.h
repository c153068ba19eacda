// StandardPath, the framework's directories by type, with their files and scans.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/unixfd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kemro {

/// Filters for the scans of `StandardPath`.
namespace filter {

/// Accepts the file names that end with a text.
class Suffix {
public:
    explicit Suffix(std::string suffix) : suffix_(std::move(suffix)) {}

    bool operator()(const std::string &name, const std::string & /*directory*/,
                    bool /*isUser*/) const {
        return name.ends_with(suffix_);
    }

private:
    std::string suffix_;
};

/// Accepts what all of its filters accept.
template <typename... Filters>
class Chainer {
public:
    explicit Chainer(Filters... filters) : filters_(std::move(filters)...) {}

    bool operator()(const std::string &name, const std::string &directory, bool isUser) {
        return std::apply([&](auto &...each) { return (each(name, directory, isUser) && ...); },
                          filters_);
    }

private:
    std::tuple<Filters...> filters_;
};

} // namespace filter

/// An open file, and the path that it was opened under.
class KEMRO_EXPORT StandardPathFile {
public:
    StandardPathFile() = default;
    StandardPathFile(UnixFD fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    virtual ~StandardPathFile();

    StandardPathFile(StandardPathFile &&) noexcept = default;
    StandardPathFile &operator=(StandardPathFile &&) noexcept = default;

    bool isValid() const noexcept { return fd_.isValid(); }
    int fd() const noexcept { return fd_.fd(); }
    const std::string &path() const noexcept { return path_; }

    /// Hands the descriptor to the caller and leaves the file invalid.
    int release() noexcept;

private:
    UnixFD fd_;
    std::string path_;
};

/// A temporary file that atomically replaces `path()` when it is closed, which includes being
/// destroyed or assigned to while it is open.
class KEMRO_EXPORT StandardPathTempFile {
public:
    StandardPathTempFile() = default;
    StandardPathTempFile(UnixFD fd, std::string path, std::string tempPath)
        : fd_(std::move(fd)), path_(std::move(path)), tempPath_(std::move(tempPath)) {}
    virtual ~StandardPathTempFile();

    StandardPathTempFile(StandardPathTempFile &&) noexcept = default;
    StandardPathTempFile &operator=(StandardPathTempFile &&other) noexcept;

    bool isValid() const noexcept { return fd_.isValid(); }
    int fd() const noexcept { return fd_.fd(); }
    const std::string &path() const noexcept { return path_; }
    const std::string &tempPath() const noexcept { return tempPath_; }

    /// Hands the descriptor to the caller; the temporary file is neither committed nor removed.
    int release() noexcept { return fd_.release(); }
    /// Commits the file and gives 0. On failure it gives -1, the temporary file is gone and the
    /// target is untouched.
    int close() noexcept;
    /// Discards the file and gives 0, or -1 on failure.
    int removeTemp() noexcept;

private:
    UnixFD fd_;
    std::string path_;
    std::string tempPath_;
};

class StandardPathPrivate;

/// Knows where files live: for each type, one user directory and a list of system directories,
/// taken from the environment at construction. A relative directory in a list lies in the working
/// directory of that moment.
///
/// Lookups try the user directory first, then the system directories in order. A path that begins
/// with "/" is used as it is instead.
class KEMRO_EXPORT StandardPath {
public:
    enum class Type {
        Config = 0,
        PkgConfig = 1,
        Data = 2,
        Cache = 3,   ///< Has no system directories.
        Runtime = 4, ///< Has no system directories, and no user directory unless it is private.
        Addon = 5,   ///< Has no user directory.
        PkgData = 6,
    };

    /// Directories that replace those of `kemroPath`, by key.
    using BuiltInPathMap = std::unordered_map<std::string, std::string>;
    using DirectoryCallback = std::function<bool(const std::string &directory, bool isUser)>;
    using FileCallback =
        std::function<bool(const std::string &name, const std::string &directory, bool isUser)>;

    /// The `KEMRO_CONFIG_*` and `KEMRO_DATA_*` variables apply to the package "kemro5" only.
    /// Throws `std::runtime_error` when it needs `HOME` and that is unset or empty.
    StandardPath(const std::string &packageName, const BuiltInPathMap &builtInPaths,
                 bool skipBuiltInPath, bool skipUserPath);
    /// For the package "kemro5".
    explicit StandardPath(bool skipBuiltInPath, bool skipUserPath = false);
    virtual ~StandardPath();

    StandardPath(const StandardPath &) = delete;
    StandardPath &operator=(const StandardPath &) = delete;

    /// The process-wide instance; `SKIP_KEMRO_PATH` and `SKIP_KEMRO_USER_PATH` give its flags.
    static const StandardPath &global();

    /// The built-in directory "datadir", "pkgdatadir", "libdir", "bindir", "localedir", "addondir",
    /// "libdatadir" or "libexecdir"; null for any other key.
    static const char *kemroPath(const char *key);
    /// A path below a built-in directory; empty for an unknown key.
    static std::string kemroPath(const char *key, const std::string &subPath);

    /// The path of a program, looked up in `PATH` unless it is absolute; empty when there is none.
    static std::string findExecutable(const std::string &name);
    static bool hasExecutable(const std::string &name);

    /// Empty when the type has none, or when user directories are skipped.
    std::string userDirectory(Type type) const;
    /// The system directories.
    std::vector<std::string> directories(Type type) const;
    bool skipBuiltInPath() const;
    bool skipUserPath() const;
    /// Reads again the umask that `safeSave` and `openUserTemp` apply to new files.
    void syncUmask() const;

    /// Visits the directories of a type until the callback returns false.
    void scanDirectories(Type type, const DirectoryCallback &callback) const;
    /// Visits the entries of `path` in each directory until the callback returns false. One that
    /// cannot be opened is skipped, unless for want of descriptors or memory: then it throws
    /// `std::system_error`, and so do the lookups that scan directories.
    void scanFiles(Type type, const std::string &path, const FileCallback &callback) const;

    /// The first readable regular file; empty when there is none.
    std::string locate(Type type, const std::string &path) const;
    std::vector<std::string> locateAll(Type type, const std::string &path) const;
    /// For each accepted name in the directory `path`, its first readable regular file.
    std::map<std::string, std::string> locateWithFilter(Type type, const std::string &path,
                                                        const FileCallback &filter) const;
    /// The latest modification time of any copy, in seconds; 0 when there is none.
    std::int64_t timestamp(Type type, const std::string &path) const;

    /// The first file that opens with `flags`; an invalid file when none does. Opened only to be
    /// read, a file is taken when it is a regular one, without waiting (`fs::openRegular`).
    StandardPathFile open(Type type, const std::string &path, int flags) const;
    /// As `open`, without the user directory.
    StandardPathFile openSystem(Type type, const std::string &path, int flags) const;
    /// As `open`, in the user directory only. Opening for writing creates missing directories.
    StandardPathFile openUser(Type type, const std::string &path, int flags) const;
    std::vector<StandardPathFile> openAll(Type type, const std::string &path, int flags) const;
    /// For each accepted name in the directory `path`, its first copy that opens.
    std::map<std::string, StandardPathFile> multiOpenFilter(Type type, const std::string &path,
                                                            int flags,
                                                            const FileCallback &filter) const;
    /// For each accepted name in the directory `path`, every copy that opens.
    std::map<std::string, std::vector<StandardPathFile>>
    multiOpenAllFilter(Type type, const std::string &path, int flags,
                       const FileCallback &filter) const;

    /// A temporary file that will replace `path` in the user directory, named as the file with
    /// "_" and six characters after it. It has the mode of the file it replaces, or for a new
    /// file 0666 less the umask, as `safeSave` gives.
    StandardPathTempFile openUserTemp(Type type, const std::string &path) const;

    /// Atomically replaces `path` in the user directory by what `write` writes to the descriptor.
    /// Gives false, and leaves the old file and nothing else, when `write` returns false or throws
    /// a `std::exception`, or when the file cannot be created or committed.
    bool safeSave(Type type, const std::string &path,
                  const std::function<bool(int fd)> &write) const;

private:
    std::unique_ptr<StandardPathPrivate> d_;
};

} // namespace kemro
