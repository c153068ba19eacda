// How often an icon theme looks at its files again, and how tests change that.
#pragma once

#include <chrono>
#include <functional>

namespace kemro {

class IconTheme;

/// How often a theme looks at its files again. A lookup answers from what the theme read before
/// (the names in its directories, its caches); once this long has passed since the last look, the
/// next lookup first stats the theme's directories and caches and reads again those that changed.
/// Five seconds, as desktop icon themes do: icons change only when software or a theme is
/// installed, where a delay of seconds is not noticed, while each look costs a system call per
/// directory, several hundred for a large theme with hicolor, which must not fall on every lookup.
inline constexpr std::chrono::seconds iconThemeCheckInterval{5};

/// How a theme reads its files, for tests: the clock that measures the interval, and whether the
/// lookups use the index of file names or probe the file system for each candidate.
struct IconThemeFileAccess {
    std::function<std::chrono::steady_clock::time_point()> clock = [] {
        return std::chrono::steady_clock::now();
    };
    bool useIndex = true;
};

/// Applies to the theme and every theme it inherits; the interval starts again now.
void setIconThemeFileAccess(IconTheme &theme, const IconThemeFileAccess &access);

} // namespace kemro
