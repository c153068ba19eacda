// IconThemeCache, the binary index of a theme's base directory.
#pragma once

#include "iconthemestamp.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kemro {

/// The "icon-theme.cache" of an icon theme's base directory: a binary index from icon names to the
/// subdirectories that hold an image of that name.
///
/// The file is read into memory once, so that a file truncated or rewritten in place later cannot
/// take the process down as a mapping of it would; a file above `maxSize` is not used. It is
/// trusted only when it is not older than its directory and every subdirectory it lists. Every
/// read is bounds-checked in 64-bit arithmetic, and the first damage found makes the cache unusable
/// for good; a damaged file is never an error.
class IconThemeCache {
public:
    /// Far above the caches of the largest themes (a few MiB), and a bound on what each process
    /// holding the theme keeps in memory.
    static constexpr std::size_t maxSize = 32 << 20;

    /// Never throws: a file that is missing, stale, too large or damaged gives an invalid cache.
    explicit IconThemeCache(const std::string &path);
    ~IconThemeCache();

    // A copy of the whole file is never needed.
    IconThemeCache(IconThemeCache &&other) noexcept;
    IconThemeCache &operator=(IconThemeCache &&other) noexcept;
    IconThemeCache(const IconThemeCache &) = delete;
    IconThemeCache &operator=(const IconThemeCache &) = delete;

    bool isValid() const noexcept { return valid_; }

    /// Whether a cache lists the icons whose files end in `extension`. The desktop's tool records
    /// only PNG, SVG and XPM images: a file of any other extension (".jpg", ".svgz", a caller's
    /// own) is in no cache, so only its directory can tell whether it is there.
    static constexpr bool records(std::string_view extension) noexcept {
        return extension == ".png" || extension == ".svg" || extension == ".xpm";
    }

    /// Whether the file and the directories that decided its validity are as they were when it
    /// was read, so that reading it again would give the same cache.
    bool isCurrent() const;

    /// The subdirectories that hold the icon; empty when the cache is not valid, does not list the
    /// icon, or turns out damaged.
    std::unordered_set<std::string> lookup(std::string_view iconName) const;

    /// The big-endian value at `offset`; 0, and the cache invalid, when it is misaligned or does
    /// not lie inside the file.
    std::uint32_t readDoubleWord(std::uint64_t offset) const;

private:
    std::uint16_t readWord(std::uint64_t offset) const;
    /// The NUL-terminated string at `offset`, when its terminator lies inside the file and within
    /// its first 1024 bytes.
    std::optional<std::string_view> readString(std::uint64_t offset) const;
    bool read(int fd, std::size_t size);
    /// Records the stamp of a directory that the validity depends on; false when it is missing
    /// or newer than the cache.
    bool watch(const std::string &directory, const std::timespec &cacheTime);
    bool checkDirectories(const std::string &baseDirectory, const std::timespec &cacheTime);
    std::optional<std::uint32_t> findEntry(std::string_view iconName) const;

    mutable bool valid_ = false;
    std::vector<unsigned char> bytes_;
    std::string path_;
    FileStamp stamp_;
    std::vector<std::pair<std::string, FileStamp>> watched_;
};

} // namespace kemro
