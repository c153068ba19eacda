// The character of a legacy key symbol, from an index of the table.
#pragma once

#include <cstdint>

namespace kemro {

/// The code point of a legacy key symbol, or 0, as a binary search of keysym_to_unicode_tab would
/// find it; the index that answers is built from the table on first use.
std::uint32_t findLegacyKeyCharacter(std::uint32_t sym) noexcept;

} // namespace kemro
