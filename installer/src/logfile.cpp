#include "logfile.h"

#include <kemro/platform/files.h>

#include <cstring>

namespace kemro::installer {

std::variant<std::string, ReadError> readLogFile(const std::string &path) {
    auto result = platform::readWholeFile(path, platform::Links::refuse);
    if (const auto *error = std::get_if<std::error_code>(&result)) {
        return ReadError{std::strerror(error->value())};
    }
    return std::get<std::string>(std::move(result));
}

} // namespace kemro::installer
