// The standard paths: locating, opening, scanning and saving files by type.

#include <kemro/utils/standardpath.h>

#include "standarddirectories.h"

#include <kemro/internal/atomicsave.h>
#include <kemro/internal/environment.h>

#include <kemro/utils/fs.h>
#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace kemro {
namespace {

bool isAbsolute(const std::string &path) { return path.starts_with('/'); }

/// `path` below `directory`; empty when there is no such directory.
std::string constructPath(const std::string &directory, const std::string &path) {
    return directory.empty() ? "" : fs::cleanPath(stringutils::joinPath(directory, path));
}

StandardPathFile openFile(std::string path, int flags) {
    // Files that are only read are taken when they are regular ones, and never wait for a writer.
    auto fd = (flags & ~O_CLOEXEC) == O_RDONLY ? fs::openRegular(path)
                                               : UnixFD::own(::open(path.c_str(), flags, 0600));
    return fd.isValid() ? StandardPathFile(std::move(fd), std::move(path)) : StandardPathFile();
}

bool makeParentDirectory(const std::string &path) { return fs::makePath(fs::dirName(path)); }

/// Whether the callback saw every entry without asking to stop.
bool listDirectory(const std::string &directory, bool isUser,
                   const StandardPath::FileCallback &callback) {
    const UniqueCPtr<DIR, closedir> stream(opendir(directory.c_str()));
    if (!stream) {
        // A process short of descriptors or memory would take a full directory for an empty one;
        // any other directory that cannot be opened, such as another user's, is skipped.
        if (errno == EMFILE || errno == ENFILE || errno == ENOMEM) {
            throw std::system_error(errno, std::generic_category(), "Could not list " + directory);
        }
        return true;
    }
    while (const dirent *entry = readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && !callback(name, directory, isUser)) {
            return false;
        }
    }
    return true;
}

/// A place where a file may be.
struct Candidate {
    std::string path;
    bool isUser;
};

std::vector<Candidate> candidates(const StandardPath &paths, StandardPath::Type type,
                                  const std::string &path) {
    if (isAbsolute(path)) {
        return {{path, false}};
    }
    std::vector<Candidate> result;
    paths.scanDirectories(type, [&](const std::string &directory, bool isUser) {
        result.push_back({constructPath(directory, path), isUser});
        return true;
    });
    return result;
}

StandardPathFile openFirst(const std::vector<Candidate> &candidates, int flags) {
    for (const auto &candidate : candidates) {
        if (auto file = openFile(candidate.path, flags); file.isValid()) {
            return file;
        }
    }
    return {};
}

/// Where the user's copy of `path` belongs; empty when there is no such place.
std::string userPath(const StandardPath &paths, StandardPath::Type type, const std::string &path) {
    return isAbsolute(path) ? path : constructPath(paths.userDirectory(type), path);
}

} // namespace

class StandardPathPrivate {
public:
    const Directories &directoriesOf(StandardPath::Type type) const {
        static const Directories none;
        const auto found = directories.find(type);
        return found == directories.end() ? none : found->second;
    }

    bool skipBuiltInPath = false;
    bool skipUserPath = false;
    DirectoriesByType directories;
    std::atomic<mode_t> umask = 0;
};

StandardPath::StandardPath(const std::string &packageName, const BuiltInPathMap &builtInPaths,
                           bool skipBuiltInPath, bool skipUserPath)
    : d_(std::make_unique<StandardPathPrivate>()) {
    d_->skipBuiltInPath = skipBuiltInPath;
    d_->skipUserPath = skipUserPath;
    d_->directories = resolveDirectories(packageName, builtInPaths, skipBuiltInPath);
    syncUmask();
}

StandardPath::StandardPath(bool skipBuiltInPath, bool skipUserPath)
    : StandardPath(frameworkPackage, {}, skipBuiltInPath, skipUserPath) {}

StandardPath::~StandardPath() = default;

const StandardPath &StandardPath::global() {
    static const StandardPath instance(environmentFlag("SKIP_KEMRO_PATH"),
                                       environmentFlag("SKIP_KEMRO_USER_PATH"));
    return instance;
}

const char *StandardPath::kemroPath(const char *key) {
    return key ? builtInDirectory(key) : nullptr;
}

std::string StandardPath::kemroPath(const char *key, const std::string &subPath) {
    const char *directory = kemroPath(key);
    return directory ? stringutils::joinPath(directory, subPath) : "";
}

std::string StandardPath::findExecutable(const std::string &name) {
    if (name.empty() || isAbsolute(name)) {
        return fs::isexe(name) ? name : "";
    }
    for (const auto &directory :
         stringutils::split(environmentValue("PATH", "/usr/bin:/bin"), ":")) {
        if (auto path = constructPath(fs::cleanPath(directory), name); fs::isexe(path)) {
            return path;
        }
    }
    return {};
}

bool StandardPath::hasExecutable(const std::string &name) { return !findExecutable(name).empty(); }

std::string StandardPath::userDirectory(Type type) const {
    return d_->skipUserPath ? "" : d_->directoriesOf(type).user;
}

std::vector<std::string> StandardPath::directories(Type type) const {
    return d_->directoriesOf(type).system;
}

bool StandardPath::skipBuiltInPath() const { return d_->skipBuiltInPath; }

bool StandardPath::skipUserPath() const { return d_->skipUserPath; }

void StandardPath::syncUmask() const { d_->umask = atomicsave::currentUmask(); }

void StandardPath::scanDirectories(Type type, const DirectoryCallback &callback) const {
    if (const auto user = userDirectory(type);
        !user.empty() && !callback(fs::cleanPath(user), true)) {
        return;
    }
    for (const auto &directory : d_->directoriesOf(type).system) {
        if (!callback(directory, false)) {
            return;
        }
    }
}

void StandardPath::scanFiles(Type type, const std::string &path,
                             const FileCallback &callback) const {
    for (const auto &directory : candidates(*this, type, path)) {
        if (!listDirectory(directory.path, directory.isUser, callback)) {
            return;
        }
    }
}

std::string StandardPath::locate(Type type, const std::string &path) const {
    const auto all = candidates(*this, type, path);
    const auto found = std::ranges::find_if(all, fs::isreg, &Candidate::path);
    return found == all.end() ? "" : found->path;
}

std::vector<std::string> StandardPath::locateAll(Type type, const std::string &path) const {
    std::vector<std::string> found;
    for (auto &candidate : candidates(*this, type, path)) {
        if (fs::isreg(candidate.path)) {
            found.push_back(std::move(candidate.path));
        }
    }
    return found;
}

std::map<std::string, std::string>
StandardPath::locateWithFilter(Type type, const std::string &path,
                               const FileCallback &filter) const {
    std::map<std::string, std::string> found;
    scanFiles(type, path, [&](const std::string &name, const std::string &directory, bool isUser) {
        if (!found.contains(name) && filter(name, directory, isUser)) {
            if (auto fullPath = constructPath(directory, name); fs::isreg(fullPath)) {
                found.emplace(name, std::move(fullPath));
            }
        }
        return true;
    });
    return found;
}

std::int64_t StandardPath::timestamp(Type type, const std::string &path) const {
    std::int64_t latest = 0;
    for (const auto &candidate : candidates(*this, type, path)) {
        latest = std::max(latest, fs::modifiedTime(candidate.path));
    }
    return latest;
}

StandardPathFile StandardPath::open(Type type, const std::string &path, int flags) const {
    return openFirst(candidates(*this, type, path), flags);
}

StandardPathFile StandardPath::openSystem(Type type, const std::string &path, int flags) const {
    auto system = candidates(*this, type, path);
    std::erase_if(system, std::mem_fn(&Candidate::isUser));
    return openFirst(system, flags);
}

StandardPathFile StandardPath::openUser(Type type, const std::string &path, int flags) const {
    auto fullPath = userPath(*this, type, path);
    const bool writes = (flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR;
    if (fullPath.empty() || (writes && !makeParentDirectory(fullPath))) {
        return {};
    }
    return openFile(std::move(fullPath), flags);
}

std::vector<StandardPathFile> StandardPath::openAll(Type type, const std::string &path,
                                                    int flags) const {
    std::vector<StandardPathFile> files;
    for (auto &candidate : candidates(*this, type, path)) {
        if (auto file = openFile(std::move(candidate.path), flags); file.isValid()) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

std::map<std::string, StandardPathFile>
StandardPath::multiOpenFilter(Type type, const std::string &path, int flags,
                              const FileCallback &filter) const {
    std::map<std::string, StandardPathFile> files;
    scanFiles(type, path, [&](const std::string &name, const std::string &directory, bool isUser) {
        if (!files.contains(name) && filter(name, directory, isUser)) {
            if (auto file = openFile(constructPath(directory, name), flags); file.isValid()) {
                files.emplace(name, std::move(file));
            }
        }
        return true;
    });
    return files;
}

std::map<std::string, std::vector<StandardPathFile>>
StandardPath::multiOpenAllFilter(Type type, const std::string &path, int flags,
                                 const FileCallback &filter) const {
    std::map<std::string, std::vector<StandardPathFile>> files;
    scanFiles(type, path, [&](const std::string &name, const std::string &directory, bool isUser) {
        if (filter(name, directory, isUser)) {
            if (auto file = openFile(constructPath(directory, name), flags); file.isValid()) {
                files[name].push_back(std::move(file));
            }
        }
        return true;
    });
    return files;
}

StandardPathTempFile StandardPath::openUserTemp(Type type, const std::string &path) const {
    const auto userFile = userPath(*this, type, path);
    if (userFile.empty()) {
        return {};
    }
    auto temp = atomicsave::beginNamed(userFile, 0666 & ~d_->umask);
    if (temp.fd < 0) {
        return {};
    }
    return {UnixFD::own(temp.fd), std::move(temp.target), std::move(temp.tempPath)};
}

bool StandardPath::safeSave(Type type, const std::string &path,
                            const std::function<bool(int fd)> &write) const {
    const auto userFile = userPath(*this, type, path);
    if (userFile.empty()) {
        return false;
    }
    return atomicsave::save(userFile, 0666 & ~d_->umask, [&](int fd) {
        try {
            return write(fd);
        } catch (const std::exception &) {
            // Counts as a failed write.
            return false;
        }
    });
}

} // namespace kemro
