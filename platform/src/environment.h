// Reads an environment variable that is set and not empty.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kemro::platform {

/// A variable that is set and not empty.
inline std::optional<std::string> environment(const char *name) {
    const char *value = std::getenv(name);
    if (!value || !*value) {
        return std::nullopt;
    }
    return value;
}

} // namespace kemro::platform
