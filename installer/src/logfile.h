// Where the install log lives, and reading it without following a link.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <variant>

namespace kemro::installer {

inline constexpr const char *logFilePath = "/tmp/Kemro5Installer.log";

/// The file that a name holds, to tell a log made afresh from what was there before.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;

    bool operator==(const FileIdentity &) const = default;
};

/// What `path` names, not following a link; none when it names nothing.
std::optional<FileIdentity> identityAt(const std::string &path);

struct ReadError {
    std::string description;
};

/// The name holds no log of this run: nothing, what another account left there, or the file
/// that was there before the run.
struct NotThisRun {};

/// The bytes of the log that this run made, never through a link: a regular file of `owner`
/// that is not the file `before` the run.
std::variant<std::string, ReadError, NotThisRun>
readFreshLog(const std::string &path, const std::optional<FileIdentity> &before, uid_t owner);

} // namespace kemro::installer
