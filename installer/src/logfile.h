#pragma once

#include <string>
#include <variant>

namespace kemro::installer {

inline constexpr const char *logFilePath = "/tmp/Kemro5Installer.log";

struct ReadError {
    std::string description;
};

/// The log's bytes, never through a link.
std::variant<std::string, ReadError> readLogFile(const std::string &path);

} // namespace kemro::installer
