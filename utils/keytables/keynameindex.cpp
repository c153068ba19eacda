// The hash index of key symbol names and values over the generated tables.

#include "keynameindex.h"

#include "keytables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kemro {
namespace {

template <typename Word>
Word load(const char *at) noexcept {
    Word word;
    std::memcpy(&word, at, sizeof(word)); // A fixed size, so one load rather than a library call.
    return word;
}

constexpr std::size_t wordSize = sizeof(std::uint64_t);

/// Up to eight bytes as one number; every byte counts, and no load reaches past the last one.
std::uint64_t loadShort(const char *at, std::size_t size) noexcept {
    if (size == wordSize) {
        return load<std::uint64_t>(at);
    }
    if (size >= sizeof(std::uint32_t)) {
        // The two halves overlap below eight bytes.
        return load<std::uint32_t>(at) |
               std::uint64_t{load<std::uint32_t>(at + size - sizeof(std::uint32_t))} << 32;
    }
    if (size == 0) {
        return 0;
    }
    const auto byte = [at](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(at[i])};
    };
    return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

constexpr std::uint64_t hashMultiplier = 0x9E3779B97F4A7C15;

std::uint64_t hashName(std::string_view name) noexcept {
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        return std::rotl((hash ^ word) * hashMultiplier, 29);
    };
    auto hash = name.size() * hashMultiplier;
    const char *at = name.data();
    auto size = name.size();
    for (; size > wordSize; at += wordSize, size -= wordSize) {
        hash = mix(hash, load<std::uint64_t>(at));
    }
    hash = mix(hash, loadShort(at, size));
    return (hash ^ (hash >> 32)) * hashMultiplier;
}

/// Compares in the words that hashName reads, which for texts this short beats a call to memcmp.
bool sameBytes(const char *left, const char *right, std::size_t size) noexcept {
    for (; size > wordSize; left += wordSize, right += wordSize, size -= wordSize) {
        if (load<std::uint64_t>(left) != load<std::uint64_t>(right)) {
            return false;
        }
    }
    return loadShort(left, size) == loadShort(right, size);
}

/// A name in the index's own copy of the names, with the value it goes with.
struct Slot {
    std::uint32_t value;
    std::uint16_t offset;
    std::uint8_t size; // 0 marks a free slot: no name is empty.
    std::uint8_t tag;  // Bits of the name's hash, so that most other names are passed over unread.
};
static_assert(sizeof(Slot) == sizeof(std::uint64_t));

/// Two open-addressing tables, one from names (the present ones, then the legacy ones) to values
/// and one from values to the names they print as. Each slot holds all a lookup needs but the
/// name's bytes, which lie together in one array, so that a lookup reads two places at most.
/// Nothing is allocated: parsing a key allocates nothing, even the first time.
class KeyNameIndex {
public:
    static const KeyNameIndex &instance() noexcept {
        static const KeyNameIndex index;
        return index;
    }

    std::optional<std::uint32_t> value(std::string_view name) const noexcept {
        const auto *slot = findName(name);
        return slot ? std::optional(slot->value) : std::nullopt;
    }

    std::optional<std::string_view> name(std::uint32_t value) const noexcept {
        for (auto at = hashValue(value);; at = next(at)) {
            const auto &slot = byValue_[at];
            if (slot.size == 0) {
                return std::nullopt;
            }
            if (slot.value == value) {
                return std::string_view(names_.data() + slot.offset, slot.size);
            }
        }
    }

private:
    KeyNameIndex() noexcept {
        for (std::size_t row = 0; row < keyNameList.size(); ++row) {
            insertName(keyNameList[row], keyValueByNameOffset[row]);
        }
        for (const auto &row : keyNameListCompat) {
            insertName(row.text, row.value);
        }
        for (const auto &row : keyNameOffsetByValue) {
            if (const auto *slot = findName(keyNameList[row.offset])) {
                insertValue({row.value, slot->offset, slot->size, 0});
            }
        }
    }

    // A power of two well over the rows of either table, so that few lookups pass a second slot.
    static constexpr std::size_t slotCount = 4096;
    static constexpr int slotShift = 64 - std::countr_zero(slotCount);
    static_assert(std::has_single_bit(slotCount));
    static constexpr std::size_t longestName = std::numeric_limits<decltype(Slot::size)>::max();

    static std::size_t next(std::size_t at) noexcept { return (at + 1) % slotCount; }
    static std::uint8_t tagOf(std::uint64_t hash) noexcept {
        return static_cast<std::uint8_t>(hash >> 32);
    }
    static std::size_t hashValue(std::uint32_t value) noexcept {
        return (value * hashMultiplier) >> slotShift;
    }

    const Slot *findName(std::string_view name) const noexcept {
        const auto hash = hashName(name);
        const auto tag = tagOf(hash);
        for (auto at = hash >> slotShift;; at = next(at)) {
            const auto &slot = byName_[at];
            if (slot.size == 0) {
                return nullptr;
            }
            if (slot.size == name.size() && slot.tag == tag &&
                sameBytes(names_.data() + slot.offset, name.data(), name.size())) {
                return &slot;
            }
        }
    }

    /// A legacy name that is also a present name keeps the present one's value. Tables grown past
    /// the fixed sizes here would leave names out, which the tests, looking up every name, show.
    void insertName(std::string_view name, std::uint32_t value) noexcept {
        // One slot always stays free, so that every search ends.
        if (findName(name) || nameCount_ + 1 == slotCount ||
            name.size() > std::min<std::size_t>(names_.size() - namesSize_, longestName)) {
            return;
        }
        const auto hash = hashName(name);
        auto at = hash >> slotShift;
        while (byName_[at].size != 0) {
            at = next(at);
        }
        byName_[at] = {value, static_cast<std::uint16_t>(namesSize_),
                       static_cast<std::uint8_t>(name.size()), tagOf(hash)};
        std::ranges::copy(name, names_.begin() + namesSize_);
        namesSize_ += name.size();
        ++nameCount_;
    }

    /// There are no more values than names, so one slot stays free here too.
    void insertValue(Slot slot) noexcept {
        auto at = hashValue(slot.value);
        while (byValue_[at].size != 0) {
            at = next(at);
        }
        byValue_[at] = slot;
    }

    // Left to the zero-initialisation of static storage, the only kind the instance has, so that
    // building the index writes only what it fills.
    std::array<Slot, slotCount> byName_;
    std::array<Slot, slotCount> byValue_;
    std::array<char, std::size_t{std::numeric_limits<decltype(Slot::offset)>::max()} + 1> names_;
    std::size_t namesSize_ = 0;
    std::size_t nameCount_ = 0;
};
// So that the names it lends out stay readable while other static objects are destroyed.
static_assert(std::is_trivially_destructible_v<KeyNameIndex>);

} // namespace

std::optional<std::uint32_t> findKeyNameValue(std::string_view name) noexcept {
    return KeyNameIndex::instance().value(name);
}

std::optional<std::string_view> findPrintedKeyName(std::uint32_t value) noexcept {
    return KeyNameIndex::instance().name(value);
}

} // namespace kemro
