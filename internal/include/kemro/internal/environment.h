// Reading environment variables and flags.
#pragma once

#include <cstdlib>
#include <string_view>

namespace kemro {

/// The value of an environment variable, or `fallback` when it is not set at all.
inline std::string_view environmentValue(const char *name, std::string_view fallback = {}) {
    const char *value = std::getenv(name);
    return value ? value : fallback;
}

inline bool environmentFlag(const char *name) {
    const auto value = environmentValue(name);
    return value == "True" || value == "true" || value == "1";
}

} // namespace kemro
