#pragma once

#include <optional>
#include <string>
#include <variant>

namespace kemro::installer {

inline constexpr const char *logFilePath = "/tmp/Kemro5Installer.log";

/// Makes sure that the log is a plain file of the current user's before anything writes to it
/// with administrator rights: creates it when missing, never following a link. Returns why it
/// cannot be used, or none.
std::optional<std::string> prepareLogFile(const std::string &path);

struct ReadError {
    std::string description;
};

/// The log's bytes, never through a link.
std::variant<std::string, ReadError> readLogFile(const std::string &path);

} // namespace kemro::installer
