// Reading and writing configuration trees as INI text, files and configuration files.
#pragma once

#include <kemro/config/rawconfig.h>
#include <kemro/utils/export.h>
#include <kemro/utils/standardpath.h>

#include <cstdio>
#include <string>

// The INI dialect of all configuration files. Each line is trimmed, and is then one of:
//
//     [group/subgroup]    the path that the following keys are below
//     # comment           dropped when read
//     key=value           nothing around the "=" is trimmed; see stringutils::escapeForValue
//
// Names are stored unescaped. One that is empty, contains "=", or begins with white space, "#" or
// "[" may not read back as it was written.
namespace kemro {

class Configuration;

/// Adds what the stream holds to the tree. Never fails: malformed lines are skipped.
KEMRO_EXPORT void readFromIni(RawConfig &config, std::FILE *stream);
/// As above. The descriptor stays open; one that cannot be read leaves the tree as it is.
KEMRO_EXPORT void readFromIni(RawConfig &config, int fd);

/// Writes the descendants of `config` and flushes. Gives false when anything cannot be written,
/// which includes a name with a line feed.
KEMRO_EXPORT bool writeAsIni(const RawConfig &config, std::FILE *stream);
/// As above, at the descriptor's position. The descriptor stays open.
KEMRO_EXPORT bool writeAsIni(const RawConfig &config, int fd);

/// Adds the first file that `StandardPath::global()` finds, if any, to the tree.
KEMRO_EXPORT void readAsIni(RawConfig &config, StandardPath::Type type, const std::string &path);

/// Loads the configuration from that file alone: without a file, every option is reset.
KEMRO_EXPORT void readAsIni(Configuration &config, StandardPath::Type type,
                            const std::string &path);

/// Atomically replaces the file in the user directory. On failure the old file stays.
KEMRO_EXPORT bool safeSaveAsIni(const RawConfig &config, StandardPath::Type type,
                                const std::string &path);
KEMRO_EXPORT bool safeSaveAsIni(const Configuration &config, StandardPath::Type type,
                                const std::string &path);

// The same for the type `PkgConfig`.
KEMRO_EXPORT void readAsIni(RawConfig &config, const std::string &path);
KEMRO_EXPORT void readAsIni(Configuration &config, const std::string &path);
KEMRO_EXPORT bool safeSaveAsIni(const RawConfig &config, const std::string &path);
KEMRO_EXPORT bool safeSaveAsIni(const Configuration &config, const std::string &path);

} // namespace kemro
