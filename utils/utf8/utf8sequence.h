// The shape of UTF-8 sequences: lengths, bounds and continuation bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kemro::utf8::detail {

constexpr std::size_t maxSequenceLength = 6;

/// The smallest value that needs a sequence of the length given by the index.
constexpr std::array<std::uint32_t, maxSequenceLength + 1> smallestValue = {
    0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

constexpr std::uint32_t byte(char c) { return static_cast<unsigned char>(c); }
constexpr bool isAscii(char c) { return byte(c) < 0x80; }
constexpr bool isContinuation(char c) { return (byte(c) & 0xC0) == 0x80; }

/// Whether `c` is a Unicode scalar value: in range, and not a surrogate.
constexpr bool isScalarValue(std::uint32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }

/// The length of the sequence that `lead` announces; 1 for a byte that announces none.
constexpr std::size_t announcedLength(char lead) {
    constexpr std::array<std::uint32_t, maxSequenceLength> firstLeadOfNextLength = {
        0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    for (std::size_t i = 0; i < firstLeadOfNextLength.size(); ++i) {
        if (byte(lead) < firstLeadOfNextLength[i]) {
            return i + 1;
        }
    }
    return 1;
}

/// The index of the first byte after the lead that is no continuation byte, at most `limit`.
inline std::size_t endOfContinuations(const char *s, std::size_t limit) {
    std::size_t end = 1;
    while (end < limit && isContinuation(s[end])) {
        ++end;
    }
    return end;
}

inline std::uint32_t decode(const char *s, std::size_t length) {
    if (length == 1) {
        return byte(*s);
    }
    std::uint32_t value = byte(*s) & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (byte(s[i]) & 0x3F);
    }
    return value;
}

inline bool isValidEncoding(std::uint32_t value, std::size_t length) {
    return value >= smallestValue[length] && isScalarValue(value);
}

} // namespace kemro::utf8::detail
