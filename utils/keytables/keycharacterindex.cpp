#include "keycharacterindex.h"

#include "keytables.h"

#include <array>
#include <limits>

namespace kemro {
namespace {

/// The code point of every symbol that the table's column can hold, 0 where it has none. Only
/// the pages that the table's rows fill are ever written, and so ever take memory.
class KeyCharacterIndex {
public:
    KeyCharacterIndex() noexcept {
        for (const auto &row : keysym_to_unicode_tab) {
            characters_[row.keysym] = row.unicode;
        }
    }

    std::uint32_t find(std::uint32_t sym) const noexcept {
        return sym < characters_.size() ? characters_[sym] : 0;
    }

private:
    std::array<std::uint16_t,
               std::size_t{std::numeric_limits<decltype(KeySymUnicode::keysym)>::max()} + 1>
        characters_{};
};

} // namespace

std::uint32_t findLegacyKeyCharacter(std::uint32_t sym) noexcept {
    static const KeyCharacterIndex index;
    return index.find(sym);
}

} // namespace kemro
