// The generated key tables: names, values, display names and characters.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kemro {

struct KeyNameOffset {
    std::uint32_t value;
    std::uint16_t offset; // Into keyNameList.
};

struct KeyText {
    std::uint32_t value;
    const char *text;
};

struct KeySymUnicode {
    std::uint16_t keysym;
    std::uint16_t unicode;
};

/// Every key symbol name in byte order, and the value of each at the same index.
extern const std::span<const std::string_view> keyNameList;
extern const std::span<const std::uint32_t> keyValueByNameOffset;

/// The name that each value prints as, sorted by value.
extern const std::span<const KeyNameOffset> keyNameOffsetByValue;

/// The legacy names, which are parsed but never printed, in byte order.
extern const std::span<const KeyText> keyNameListCompat;

/// The untranslated display names, in no particular order.
extern const std::span<const KeyText> keyname;

/// The characters of the legacy key symbols, sorted by key symbol.
extern const std::span<const KeySymUnicode> keysym_to_unicode_tab;

/// The same sorted by code point, with only the preferred key symbol for each.
extern const std::span<const KeySymUnicode> unicode_to_keysym_tab;

} // namespace kemro
