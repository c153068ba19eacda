// Reads an icon theme cache file and looks icon names up in it, checking every offset.

#include "iconthemecache.h"

#include <kemro/utils/fs.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

namespace kemro {

namespace {

// A cache starts with two 16-bit words, then 32-bit offsets to the hash table at byte 4 and to the
// directory list at byte 8. A chain entry is three 32-bit words: next entry, name, image list. Of
// an image entry's 8 bytes only the first word, a directory index, is read here.
constexpr std::uint64_t headerSize = 12;
constexpr std::uint64_t hashOffsetField = 4;
constexpr std::uint64_t directoryListOffsetField = 8;
constexpr std::uint64_t chainEntrySize = 12;
constexpr std::uint64_t imageEntrySize = 8;
constexpr std::uint32_t maxDirectories = 4096;
constexpr std::size_t maxNameLength = 1024;
// gtk-update-icon-cache marks an empty bucket and the end of a chain with all bits set, other
// writers with 0. Both end the walk.
constexpr std::uint32_t endOfChainMarker = 0xFFFFFFFF;

bool endsChain(std::uint32_t offset) { return offset == 0 || offset == endOfChainMarker; }

// Nanoseconds only break a tie in seconds. Equal times are not older, so a cache stamped at the
// same instant as a directory is accepted.
bool isOlder(const std::timespec &a, const std::timespec &b) {
    return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec);
}

// Must match the writer's hash, or lookups search the wrong bucket: bytes count as signed and the
// sum wraps at 32 bits. "ab" gives 97 * 31 + 98 = 3105. The name must not be empty, which `lookup`
// ensures.
std::uint32_t iconNameHash(std::string_view name) {
    auto h = static_cast<std::uint32_t>(static_cast<signed char>(name.front()));
    for (const char c : name.substr(1)) {
        h = h * 31 + static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    return h;
}

} // namespace

IconThemeCache::IconThemeCache(const std::string &path) : path_(path) {
    const auto fd = fs::openRegular(path);
    struct stat cacheStatus {};
    if (!fd.isValid() || fstat(fd.fd(), &cacheStatus) != 0) {
        return;
    }
    stamp_ = FileStamp::of(cacheStatus);
    const auto cacheTime = stamp_.modified;
    const auto baseDirectory = fs::dirName(path);
    // The base directory is watched before the size is tested, so `isCurrent` covers it even when
    // the file is rejected. Sizes of zero or less are ruled out before the casts to unsigned.
    if (!watch(baseDirectory, cacheTime) || cacheStatus.st_size <= 0 ||
        static_cast<std::uint64_t>(cacheStatus.st_size) > maxSize ||
        !read(fd.fd(), static_cast<std::size_t>(cacheStatus.st_size))) {
        return;
    }
    if (bytes_.size() < headerSize || readWord(0) != 1 || readWord(2) != 0) {
        return;
    }
    // From here on every read that finds damage clears it.
    valid_ = true;
    // Needs `valid_` already set, as `checkDirectories` takes a cleared flag for damage.
    if (!checkDirectories(baseDirectory, cacheTime)) {
        valid_ = false;
    }
}

IconThemeCache::~IconThemeCache() = default;

// `valid_` is exchanged, not copied, so that the moved-from cache, whose bytes are gone, answers
// lookups with nothing.
IconThemeCache::IconThemeCache(IconThemeCache &&other) noexcept
    : valid_(std::exchange(other.valid_, false)), bytes_(std::move(other.bytes_)),
      path_(std::move(other.path_)), stamp_(std::exchange(other.stamp_, {})),
      watched_(std::move(other.watched_)) {}

IconThemeCache &IconThemeCache::operator=(IconThemeCache &&other) noexcept {
    if (this != &other) {
        valid_ = std::exchange(other.valid_, false);
        bytes_ = std::move(other.bytes_);
        path_ = std::move(other.path_);
        stamp_ = std::exchange(other.stamp_, {});
        watched_ = std::move(other.watched_);
    }
    return *this;
}

// Does not depend on `valid_`: a rejected cache stays current until its file or a directory
// watched before the rejection changes.
bool IconThemeCache::isCurrent() const {
    return FileStamp::of(path_) == stamp_ &&
           std::ranges::all_of(watched_, [](const auto &directory) {
               return FileStamp::of(directory.first) == directory.second;
           });
}

bool IconThemeCache::read(int fd, std::size_t size) {
    // A file that shrinks while it is read is being rewritten: not a cache to trust.
    bytes_.resize(size);
    // `pread` may deliver less than asked: if 4096 of 10000 bytes arrive, the next call asks for
    // 5904 at offset 4096.
    std::size_t done = 0;
    while (done < size) {
        const auto count = pread(fd, bytes_.data() + done, size - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            bytes_ = {};
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool IconThemeCache::watch(const std::string &directory, const std::timespec &cacheTime) {
    const auto stamp = FileStamp::of(directory);
    // Recorded before the test, so that the directory that made the cache stale is watched too.
    watched_.emplace_back(directory, stamp);
    return stamp.exists && !isOlder(cacheTime, stamp.modified);
}

// `valid_` is mutable so that const reads can clear it. The 0 returned for damage is also a legal
// value, so callers may chain reads but must test `valid_` before relying on the results. Bytes 00
// 00 01 2C give 300.
std::uint32_t IconThemeCache::readDoubleWord(std::uint64_t offset) const {
    if (offset % 4 != 0 || offset + 4 > bytes_.size()) {
        valid_ = false;
        return 0;
    }
    const auto *p = bytes_.data() + offset;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

std::uint16_t IconThemeCache::readWord(std::uint64_t offset) const {
    if (offset + 2 > bytes_.size()) {
        valid_ = false;
        return 0;
    }
    return static_cast<std::uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]);
}

// Leaves `valid_` alone on failure; the caller clears it or rejects the cache. The view points
// into `bytes_`. At offset 990 of a 1000-byte file the search covers 10 bytes.
std::optional<std::string_view> IconThemeCache::readString(std::uint64_t offset) const {
    if (offset >= bytes_.size()) {
        return std::nullopt;
    }
    const auto *start = reinterpret_cast<const char *>(bytes_.data() + offset);
    const auto *end = static_cast<const char *>(
        std::memchr(start, '\0', std::min<std::uint64_t>(maxNameLength, bytes_.size() - offset)));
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
        // With the list at 100, the offset of name 2 is stored at 100 + 4 + 8 = 112.
        const auto name = readString(readDoubleWord(list + 4 + 4 * i));
        if (!valid_ || !name || !watch(stringutils::joinPath(baseDirectory, *name), cacheTime)) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> IconThemeCache::findEntry(std::string_view iconName) const {
    const std::uint64_t table = readDoubleWord(hashOffsetField);
    const std::uint32_t buckets = readDoubleWord(table);
    // Zero buckets would make the modulo below divide by zero.
    if (!valid_ || buckets == 0) {
        return std::nullopt;
    }
    // With the table at 12 and 7 buckets, hash 3105 falls in bucket 4, whose chain offset is
    // stored at 12 + 4 + 16 = 32.
    std::uint32_t entry =
        readDoubleWord(table + 4 + 4 * std::uint64_t{iconNameHash(iconName) % buckets});
    // A chain longer than the file has aligned offsets visits one of them twice: it is a loop.
    for (std::uint64_t steps = 0; valid_ && !endsChain(entry); ++steps) {
        // The 64-bit sum cannot wrap. It keeps all three words of the entry inside the file,
        // including the image list offset that `lookup` reads.
        if (steps > bytes_.size() / 4 || entry + chainEntrySize > bytes_.size()) {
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
    // Checked before the reservation, so that a damaged count cannot ask for far more memory than
    // the file could justify. Three images listed at 200 need 200 + 4 + 24 = 228 bytes.
    if (!valid_ || images + 4 + imageEntrySize * imageCount > bytes_.size()) {
        valid_ = false;
        return {};
    }
    std::unordered_set<std::string> result;
    result.reserve(imageCount);
    for (std::uint64_t i = 0; i < imageCount; ++i) {
        // An image outside the directory list is damage like any other bad bound: an answer
        // without it would make the theme skip the directories that hold the icon.
        const std::uint32_t index = readWord(images + 4 + imageEntrySize * i);
        const auto name = index < directoryCount
                              ? readString(readDoubleWord(list + 4 + 4 * std::uint64_t{index}))
                              : std::nullopt;
        if (!valid_ || !name) {
            valid_ = false;
            return {};
        }
        // Copied out of `bytes_`, so the result does not depend on the cache's lifetime; a
        // directory listed twice appears once.
        result.emplace(*name);
    }
    return result;
}

} // namespace kemro
