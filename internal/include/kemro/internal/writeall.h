// writeAll, which writes the whole of a text to a descriptor.
#pragma once

#include <kemro/internal/retry.h>

#include <unistd.h>

#include <string_view>

namespace kemro {

/// Writes all of `text`, going on after a short count or an interrupting signal; false when a
/// write fails (`errno` says why) or takes nothing.
inline bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const auto written =
            retryOnInterrupt([&] { return ::write(fd, text.data(), text.size()); });
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace kemro
