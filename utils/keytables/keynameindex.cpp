#include "keynameindex.h"

#include "keytables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kemro {
namespace {

/// A hash of short texts that reads whole words but never a byte past the end.
std::uint64_t hashName(std::string_view name) noexcept {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15;
    std::uint64_t hash = name.size() * multiplier;
    while (!name.empty()) {
        std::uint64_t word = 0;
        const auto size = std::min(name.size(), sizeof(word));
        std::memcpy(&word, name.data(), size);
        hash = std::rotl((hash ^ word) * multiplier, 29);
        name.remove_prefix(size);
    }
    return (hash ^ (hash >> 32)) * multiplier;
}

/// Open addressing over the rows of the name table followed by those of the legacy table. A slot
/// holds the row plus one (0 is free) in its low half and bits of the hash in its high half, so
/// that most slots that do not match are passed over without reading a name.
class KeyNameIndex {
public:
    KeyNameIndex() noexcept {
        for (std::size_t row = 0; row < rowCount(); ++row) {
            insert(row);
        }
    }

    std::optional<std::uint32_t> find(std::string_view name) const noexcept {
        const auto hash = hashName(name);
        const auto tag = tagOf(hash);
        for (auto slot = hash;; ++slot) {
            const auto entry = slots_[slot % slotCount];
            if (entry == 0) {
                return std::nullopt;
            }
            if ((entry & ~rowMask) == tag && nameOf((entry & rowMask) - 1) == name) {
                return valueOf((entry & rowMask) - 1);
            }
        }
    }

private:
    // A power of two, over twice the rows, so that few searches pass more than one slot.
    static constexpr std::size_t slotCount = 8192;
    static constexpr std::uint32_t rowMask = 0xFFFF;
    static_assert(std::has_single_bit(slotCount));

    static std::size_t rowCount() noexcept { return keyNameList.size() + keyNameListCompat.size(); }
    static std::uint32_t tagOf(std::uint64_t hash) noexcept {
        return static_cast<std::uint32_t>(hash >> 48) << 16;
    }
    static bool isLegacy(std::size_t row) noexcept { return row >= keyNameList.size(); }

    static std::string_view nameOf(std::size_t row) noexcept {
        return isLegacy(row) ? keyNameListCompat[row - keyNameList.size()].text : keyNameList[row];
    }
    static std::uint32_t valueOf(std::size_t row) noexcept {
        return isLegacy(row) ? keyNameListCompat[row - keyNameList.size()].value
                             : keyValueByNameOffset[row];
    }

    /// A legacy name that is also a present name keeps the present one's value.
    void insert(std::size_t row) noexcept {
        const auto name = nameOf(row);
        const auto hash = hashName(name);
        for (auto slot = hash;; ++slot) {
            auto &entry = slots_[slot % slotCount];
            if (entry == 0) {
                entry = tagOf(hash) | static_cast<std::uint32_t>(row + 1);
                return;
            }
            if (nameOf((entry & rowMask) - 1) == name) {
                return;
            }
        }
    }

    std::array<std::uint32_t, slotCount> slots_{};
};

} // namespace

std::optional<std::uint32_t> findKeyNameValue(std::string_view name) noexcept {
    static const KeyNameIndex index;
    return index.find(name);
}

} // namespace kemro
