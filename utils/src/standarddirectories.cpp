// Resolves the directories of every path type from the environment and the built-in ones.

#include "standarddirectories.h"

#include <kemro/internal/environment.h>

#include <kemro/utils/fs.h>
#include <kemro/utils/log.h>
#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kemro {
namespace {

using Paths = std::vector<std::string>;
using stringutils::joinPath;

constexpr std::pair<std::string_view, const char *> builtInDirectories[] = {
    {"datadir", KEMRO_BUNDLE_CONTENTS "/share"},
    {"pkgdatadir", KEMRO_BUNDLE_CONTENTS "/share/kemro5"},
    {"libdir", KEMRO_BUNDLE_CONTENTS "/lib"},
    {"bindir", KEMRO_BUNDLE_CONTENTS "/bin"},
    {"localedir", KEMRO_BUNDLE_CONTENTS "/share/locale"},
    {"addondir", KEMRO_BUNDLE_CONTENTS "/lib/kemro5"},
    {"libdatadir", KEMRO_BUNDLE_CONTENTS "/lib"},
    {"libexecdir", KEMRO_BUNDLE_CONTENTS "/libexec"},
};

/// The value of a variable; null when it is unset, or when there is no variable to ask.
const char *valueOf(const char *variable) { return variable ? std::getenv(variable) : nullptr; }

/// A variable naming one directory; empty when unset, or when it is not absolute and so invalid.
std::string_view absoluteValue(const char *variable) {
    const char *value = valueOf(variable);
    return value && *value == '/' ? value : "";
}

/// One directory. An empty variable counts as unset, and a relative fallback lies below `HOME`.
std::string defaultPath(const char *variable, const std::string &fallback) {
    if (const auto value = absoluteValue(variable); !value.empty()) {
        return std::string(value);
    }
    if (fallback.starts_with('/')) {
        return fallback;
    }
    const auto home = absoluteValue("HOME");
    if (home.empty()) {
        throw std::runtime_error("Home is not set");
    }
    return joinPath(home, fallback);
}

/// The working directory when the lists are made; empty when it cannot be told, as when it was
/// removed.
std::string workingDirectory() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? "" : path.string();
}

/// `path`, absolute, as the system finds it: each ".." leaves the directory that the path up to
/// it names, which is the target's parent where that is a symbolic link, so the steps up to the
/// last ".." are resolved and only the rest is cleaned. Empty, with `error` set, when the system
/// cannot resolve them.
std::string resolvedAsTheSystemDoes(const std::string &path, std::error_code &error) {
    std::size_t lastUp = std::string::npos;
    for (std::size_t start = 0; start < path.size();) {
        const auto end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0) {
            lastUp = end;
        }
        start = end + 1;
    }
    if (lastUp == std::string::npos) {
        return fs::cleanPath(path);
    }
    const UniqueCPtr<char, std::free> resolved(realpath(path.substr(0, lastUp).c_str(), nullptr));
    if (!resolved) {
        error.assign(errno, std::generic_category());
        return {};
    }
    return fs::cleanPath(joinPath(resolved.get(), path.substr(lastUp)));
}

/// A directory of a list, cleaned. A relative one lies in the working directory of the moment
/// the lists are made, so that every later listing and opening agrees on where it is, and means
/// there what it means to the system; empty when that directory cannot be told.
std::string listedDirectory(const std::string &entry, const std::string &working) {
    if (entry.empty() || entry.starts_with('/')) {
        return fs::cleanPath(entry);
    }
    if (working.empty()) {
        KEMRO_LOG(Warn) << "Left out the relative directory " << entry
                        << ": the working directory is unknown.";
        return {};
    }
    std::error_code error;
    auto path = resolvedAsTheSystemDoes(joinPath(working, entry), error);
    if (error) {
        KEMRO_LOG(Warn) << "Left out the relative directory " << entry << ": " << error.message()
                        << ".";
    }
    return path;
}

/// A cleaned list of absolute directories without duplicates that ends with `builtIn`, if given.
/// An empty variable is an empty list.
Paths defaultPaths(const std::string &working, const char *variable, Paths fallback,
                   std::string builtIn = {}) {
    const char *value = valueOf(variable);
    auto candidates = value ? stringutils::split(value, ":") : std::move(fallback);
    candidates.push_back(std::move(builtIn));

    Paths paths;
    for (const auto &candidate : candidates) {
        auto path = listedDirectory(candidate, working);
        if (!path.empty() && std::ranges::find(paths, path) == paths.end()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

/// The package's subdirectories of `base`, unless its own variables say otherwise.
Directories packageDirectories(const std::string &working, const std::string &packageName,
                               const Directories &base, const char *homeVariable,
                               const char *dirsVariable, std::string builtIn = {}) {
    if (packageName != frameworkPackage) {
        homeVariable = dirsVariable = nullptr;
    }
    Paths system;
    for (const auto &directory : base.system) {
        system.push_back(joinPath(directory, packageName));
    }
    return {defaultPath(homeVariable, joinPath(base.user, packageName)),
            defaultPaths(working, dirsVariable, std::move(system), std::move(builtIn))};
}

bool isPrivateDirectory(const struct stat &status) {
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 0777) == 0700;
}

std::string runtimeDirectory() {
    struct stat status {};
    if (const std::string path(absoluteValue("XDG_RUNTIME_DIR")); !path.empty()) {
        return stat(path.c_str(), &status) == 0 && isPrivateDirectory(status) ? path : "";
    }
    const auto base = environmentValue("TMPDIR");
    const auto path =
        joinPath(base.empty() ? "/tmp" : base, "kemro-runtime-" + std::to_string(geteuid()));
    mkdir(path.c_str(), 0700);
    // Anyone may have planted a link under this name in the shared directory: do not follow it.
    return lstat(path.c_str(), &status) == 0 && isPrivateDirectory(status) ? path : "";
}

} // namespace

const char *builtInDirectory(std::string_view key) {
    for (const auto &[name, directory] : builtInDirectories) {
        if (name == key) {
            return directory;
        }
    }
    return nullptr;
}

DirectoriesByType resolveDirectories(const std::string &packageName,
                                     const StandardPath::BuiltInPathMap &builtInPaths,
                                     bool skipBuiltInPath) {
    const auto builtIn = [&](const char *key) -> std::string {
        if (skipBuiltInPath) {
            return {};
        }
        const auto found = builtInPaths.find(key);
        return found == builtInPaths.end() ? builtInDirectory(key) : found->second;
    };

    using Type = StandardPath::Type;
    const auto working = workingDirectory();
    DirectoriesByType all;
    all[Type::Config].user = defaultPath("XDG_CONFIG_HOME", ".config");
    all[Type::Config].system = defaultPaths(working, "XDG_CONFIG_DIRS", {"/etc/xdg"});
    all[Type::PkgConfig] = packageDirectories(working, packageName, all[Type::Config],
                                              "KEMRO_CONFIG_HOME", "KEMRO_CONFIG_DIRS");
    all[Type::Data].user = defaultPath("XDG_DATA_HOME", ".local/share");
    all[Type::Data].system = defaultPaths(working, "XDG_DATA_DIRS",
                                          {"/usr/local/share", "/usr/share"}, builtIn("datadir"));
    all[Type::PkgData] =
        packageDirectories(working, packageName, all[Type::Data], "KEMRO_DATA_HOME",
                           "KEMRO_DATA_DIRS", builtIn("pkgdatadir"));
    all[Type::Cache].user = defaultPath("XDG_CACHE_HOME", ".cache");
    all[Type::Runtime].user = runtimeDirectory();
    all[Type::Addon].system =
        defaultPaths(working, "KEMRO_ADDON_DIRS", {builtInDirectory("addondir")});
    return all;
}

} // namespace kemro
