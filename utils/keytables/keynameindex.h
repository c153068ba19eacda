// Key symbols by name and names by value, from an index of the generated tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kemro {

/// The value of a key symbol name, or else of a legacy name, as a binary search of those tables
/// would find it; the index that answers is built from them on first use.
std::optional<std::uint32_t> findKeyNameValue(std::string_view name) noexcept;

/// The name that a value prints as, as a binary search of keyNameOffsetByValue would find it, from
/// the same index. The text lives as long as the program.
std::optional<std::string_view> findPrintedKeyName(std::uint32_t value) noexcept;

} // namespace kemro
