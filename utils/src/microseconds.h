// Microsecond times that saturate instead of overflowing.
#pragma once

#include <cstdint>
#include <ctime>
#include <limits>

namespace kemro {

inline constexpr auto endOfTime = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > endOfTime - a ? endOfTime : a + b;
}

/// The time in microseconds, or `endOfTime` when it is negative or too large.
constexpr std::uint64_t timespec_load(const timespec &time) {
    constexpr std::uint64_t perSecond = 1'000'000;
    const auto seconds = static_cast<std::uint64_t>(time.tv_sec);
    if (seconds > endOfTime / perSecond) {
        return endOfTime;
    }
    return saturatingAdd(seconds * perSecond, time.tv_nsec / 1000);
}

} // namespace kemro
