// The directories of every path type, and the built-in install locations.
#pragma once

#include <kemro/utils/standardpath.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kemro {

inline constexpr const char *frameworkPackage = "kemro5";

struct Directories {
    std::string user; // Empty when there is none.
    std::vector<std::string> system;
};

using DirectoriesByType = std::map<StandardPath::Type, Directories>;

/// The directory of the install location for a key, or null.
const char *builtInDirectory(std::string_view key);

/// The directories of every type, as the environment describes them now. The system
/// directories are absolute: relative ones in the environment lie in the working directory.
DirectoriesByType resolveDirectories(const std::string &packageName,
                                     const StandardPath::BuiltInPathMap &builtInPaths,
                                     bool skipBuiltInPath);

} // namespace kemro
