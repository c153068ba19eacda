/*
 * Answers which subdirectories hold an icon of a given name, from a cache file mapped into memory.
 * The constructor maps the file, checks its version and compares its time with those of the
 * directories it covers. A lookup then hashes the name, walks one bucket's chain to the entry and
 * turns the entry's image list into directory names. Damage found during a const lookup can still
 * switch the cache off, through the mutable valid_.
 */
#include "iconthemecache.h"

#include <kemro/utils/fs.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <tuple>
#include <utility>

namespace kemro {

namespace {

// Offsets and sizes are in bytes. The header is two 16-bit version words, then the 32-bit offsets
// of the hash table and of the directory list.
constexpr std::uint64_t headerSize = 12;
constexpr std::uint64_t hashOffsetField = 4;
constexpr std::uint64_t directoryListOffsetField = 8;
// A chain entry is three 32-bit offsets: the next entry, the name and the image list.
constexpr std::uint64_t chainEntrySize = 12;
constexpr std::uint64_t imageEntrySize = 8;
constexpr std::uint32_t maxDirectories = 4096;
constexpr std::size_t maxNameLength = 1024;
// gtk-update-icon-cache marks an empty bucket and the end of a chain with all bits set, other
// writers with 0. Both end the walk.
constexpr std::uint32_t endOfChainMarker = 0xFFFFFFFF;

bool endsChain(std::uint32_t offset) { return offset == 0 || offset == endOfChainMarker; }

std::timespec modificationTime(const struct stat &status) {
#ifdef __APPLE__
    return status.st_mtimespec;
#else
    return status.st_mtim;
#endif
}

// Equal times are not older, so a cache with the same time as its directory counts as fresh.
bool isOlder(const std::timespec &a, const std::timespec &b) {
    return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec);
}

// Bytes are taken as signed and the sum wraps at 32 bits, which must match the file's writer. "ab"
// gives 97 * 31 + 98 = 3105. The name must not be empty; lookup sees to that.
std::uint32_t iconNameHash(std::string_view name) {
    auto h = static_cast<std::uint32_t>(static_cast<signed char>(name.front()));
    for (const char c : name.substr(1)) {
        h = h * 31 + static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    return h;
}

} // namespace

IconThemeCache::IconThemeCache(const std::string &path) {
    const auto fd = fs::openRegular(path);
    struct stat cacheStatus {};
    struct stat directoryStatus {};
    const auto baseDirectory = fs::dirName(path);
    // Size and time come from the open descriptor, so they belong to the file being mapped even if
    // the path is replaced meanwhile.
    if (!fd.isValid() || fstat(fd.fd(), &cacheStatus) != 0 ||
        stat(baseDirectory.c_str(), &directoryStatus) != 0) {
        return;
    }
    const auto cacheTime = modificationTime(cacheStatus);
    if (isOlder(cacheTime, modificationTime(directoryStatus)) || cacheStatus.st_size <= 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(cacheStatus.st_size);
    void *map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.fd(), 0);
    if (map == MAP_FAILED) {
        return;
    }
    map_ = static_cast<const unsigned char *>(map);
    len_ = size;
    // valid_ is still false here, so a short file or another version leaves an unusable cache
    // whose mapping the destructor releases.
    if (len_ < headerSize || readWord(0) != 1 || readWord(2) != 0) {
        return;
    }
    // From here on every read that finds damage clears it.
    valid_ = true;
    if (!checkDirectories(baseDirectory, cacheTime)) {
        valid_ = false;
    }
}

IconThemeCache::~IconThemeCache() { unmap(); }

IconThemeCache::IconThemeCache(IconThemeCache &&other) noexcept
    : valid_(std::exchange(other.valid_, false)), map_(std::exchange(other.map_, nullptr)),
      len_(std::exchange(other.len_, 0)) {}

IconThemeCache &IconThemeCache::operator=(IconThemeCache &&other) noexcept {
    // Moving onto itself would unmap the bytes that map_ still points to.
    if (this != &other) {
        unmap();
        valid_ = std::exchange(other.valid_, false);
        map_ = std::exchange(other.map_, nullptr);
        len_ = std::exchange(other.len_, 0);
    }
    return *this;
}

// Leaves map_ as it was, so the move assignment must overwrite it afterwards.
void IconThemeCache::unmap() noexcept {
    if (map_) {
        munmap(const_cast<unsigned char *>(map_), len_);
    }
}

std::uint32_t IconThemeCache::readDoubleWord(std::uint64_t offset) const {
    // Alignment matters to findEntry, whose limit on steps counts on offsets that are multiples of
    // four.
    if (offset % 4 != 0 || offset + 4 > len_) {
        valid_ = false;
        return 0;
    }
    const auto *p = map_ + offset;
    // Each byte is widened before its shift, because a plain int would overflow for a top byte of
    // 0x80 or more. Bytes 00 00 01 2C give 300.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

std::uint16_t IconThemeCache::readWord(std::uint64_t offset) const {
    if (offset + 2 > len_) {
        valid_ = false;
        return 0;
    }
    return static_cast<std::uint16_t>(map_[offset] << 8 | map_[offset + 1]);
}

std::optional<std::string_view> IconThemeCache::readString(std::uint64_t offset) const {
    if (offset >= len_) {
        return std::nullopt;
    }
    const auto *start = reinterpret_cast<const char *>(map_ + offset);
    const auto *end = static_cast<const char *>(
        std::memchr(start, '\0', std::min<std::uint64_t>(maxNameLength, len_ - offset)));
    if (!end) {
        return std::nullopt;
    }
    return std::string_view(start, end - start);
}

bool IconThemeCache::checkDirectories(const std::string &baseDirectory,
                                      const std::timespec &cacheTime) {
    const std::uint64_t list = readDoubleWord(directoryListOffsetField);
    const std::uint32_t count = readDoubleWord(list);
    if (!valid_ || count > maxDirectories) {
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto name = readString(readDoubleWord(list + 4 + 4 * i));
        struct stat status {};
        // A failed offset read gives 0, which could pass for a real offset, so valid_ is tested
        // before the name is used. A listed directory that is gone also rejects the cache.
        if (!valid_ || !name ||
            stat(stringutils::joinPath(baseDirectory, *name).c_str(), &status) != 0 ||
            isOlder(cacheTime, modificationTime(status))) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> IconThemeCache::findEntry(std::string_view iconName) const {
    const std::uint64_t table = readDoubleWord(hashOffsetField);
    const std::uint32_t buckets = readDoubleWord(table);
    if (!valid_ || buckets == 0) {
        return std::nullopt;
    }
    // The bucket heads follow the count. With hash 3105 and 10 buckets, the head of bucket 5 is
    // read at table + 24.
    std::uint32_t entry =
        readDoubleWord(table + 4 + 4 * std::uint64_t{iconNameHash(iconName) % buckets});
    // A chain longer than the file has aligned offsets visits one of them twice: it is a loop.
    for (std::uint64_t steps = 0; valid_ && !endsChain(entry); ++steps) {
        if (steps > len_ / 4 || entry + chainEntrySize > len_) {
            valid_ = false;
            break;
        }
        const auto name = readString(readDoubleWord(entry + 4));
        if (!name) {
            valid_ = false;
            break;
        }
        if (*name == iconName) {
            return valid_ ? std::optional(entry) : std::nullopt;
        }
        entry = readDoubleWord(entry);
    }
    return std::nullopt;
}

std::unordered_set<std::string> IconThemeCache::lookup(std::string_view iconName) const {
    if (!valid_ || iconName.empty()) {
        return {};
    }
    const auto entry = findEntry(iconName);
    if (!entry) {
        return {};
    }
    const std::uint64_t images = readDoubleWord(*entry + 8);
    const std::uint64_t imageCount = readDoubleWord(images);
    const std::uint64_t list = readDoubleWord(directoryListOffsetField);
    const std::uint32_t directoryCount = readDoubleWord(list);
    // Checked before reserve, so a damaged count cannot ask for more entries than the file has
    // room for.
    if (!valid_ || images + 4 + imageEntrySize * imageCount > len_) {
        valid_ = false;
        return {};
    }
    std::unordered_set<std::string> result;
    result.reserve(imageCount);
    for (std::uint64_t i = 0; i < imageCount; ++i) {
        const std::uint32_t index = readWord(images + 4 + imageEntrySize * i);
        if (index >= directoryCount) {
            break;
        }
        const std::uint64_t nameOffset = readDoubleWord(list + 4 + 4 * std::uint64_t{index});
        if (!valid_ || nameOffset >= len_) {
            break;
        }
        const auto name = readString(nameOffset);
        if (!name) {
            return {};
        }
        // Copies the name out of the mapping; images in the same directory collapse into one
        // result.
        result.emplace(*name);
    }
    return result;
}

} // namespace kemro
