#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kemro {

/// The "icon-theme.cache" of an icon theme's base directory: a binary index from icon names to the
/// subdirectories that hold an image of that name.
///
/// The file is mapped read-only and trusted only when it is not older than its directory and every
/// subdirectory it lists. Every read is bounds-checked in 64-bit arithmetic, and the first damage
/// found makes the cache unusable for good; a damaged file is never an error.
class IconThemeCache {
public:
    /// Never throws: a file that is missing, stale or damaged gives an invalid cache.
    explicit IconThemeCache(const std::string &path);
    ~IconThemeCache();

    // Owns its mapping, so a copy would unmap it twice.
    IconThemeCache(IconThemeCache &&other) noexcept;
    IconThemeCache &operator=(IconThemeCache &&other) noexcept;
    IconThemeCache(const IconThemeCache &) = delete;
    IconThemeCache &operator=(const IconThemeCache &) = delete;

    bool isValid() const noexcept { return valid_; }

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
    bool checkDirectories(const std::string &baseDirectory, const std::timespec &cacheTime);
    std::optional<std::uint32_t> findEntry(std::string_view iconName) const;
    void unmap() noexcept;

    mutable bool valid_ = false;
    const unsigned char *map_ = nullptr;
    std::size_t len_ = 0;
};

} // namespace kemro
