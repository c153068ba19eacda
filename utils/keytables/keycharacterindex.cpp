// The index of key symbols to the characters of the legacy table.

#include "keycharacterindex.h"

#include "keytables.h"

#include <array>
#include <limits>

namespace kemro {
namespace {

/// The code point of every symbol that the table's column can hold, 0 where it has none.
class KeyCharacterIndex {
public:
    static const KeyCharacterIndex &instance() noexcept {
        static const KeyCharacterIndex index;
        return index;
    }

    std::uint32_t find(std::uint32_t sym) const noexcept {
        return sym < characters_.size() ? characters_[sym] : 0;
    }

private:
    KeyCharacterIndex() noexcept {
        for (const auto &row : keysym_to_unicode_tab) {
            characters_[row.keysym] = row.unicode;
        }
    }

    // Left to the zero-initialisation of static storage, the only kind the instance has, so that
    // only the few pages the rows land on are ever written and take memory.
    std::array<std::uint16_t,
               std::size_t{std::numeric_limits<decltype(KeySymUnicode::keysym)>::max()} + 1>
        characters_;
};

} // namespace

std::uint32_t findLegacyKeyCharacter(std::uint32_t sym) noexcept {
    return KeyCharacterIndex::instance().find(sym);
}

} // namespace kemro
