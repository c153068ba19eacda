#include <kemro/utils/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using kemro::utf8::invalidChar;
using kemro::utf8::truncatedChar;

constexpr std::size_t maxSequenceLength = 6;
constexpr auto unlimited = std::numeric_limits<std::size_t>::max();

/// The smallest value that needs a sequence of the length given by the index.
constexpr std::array<std::uint32_t, maxSequenceLength + 1> smallestValue = {
    0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

constexpr std::uint32_t byte(char c) { return static_cast<unsigned char>(c); }
constexpr bool isAscii(char c) { return byte(c) < 0x80; }
constexpr bool isContinuation(char c) { return (byte(c) & 0xC0) == 0x80; }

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
std::size_t endOfContinuations(const char *s, std::size_t limit) {
    std::size_t end = 1;
    while (end < limit && isContinuation(s[end])) {
        ++end;
    }
    return end;
}

/// The length of the character at `s`, unvalidated; 0 when it would go on after `available` bytes.
std::size_t characterLength(const char *s, std::size_t available = unlimited) {
    const auto length = announcedLength(*s);
    const auto end = endOfContinuations(s, std::min(length, available));
    if (end == length) {
        return length;
    }
    return end == available ? 0 : 1;
}

std::uint32_t decode(const char *s, std::size_t length) {
    if (length == 1) {
        return byte(*s);
    }
    std::uint32_t value = byte(*s) & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6 | (byte(s[i]) & 0x3F);
    }
    return value;
}

bool isValidEncoding(std::uint32_t value, std::size_t length) {
    return value >= smallestValue[length] && kemro::utf8::UCS4IsValid(value);
}

template <std::size_t length>
bool startsValidSequence(const char *s, std::size_t available) {
    return available >= length && endOfContinuations(s, length) == length &&
           isValidEncoding(decode(s, length), length);
}

/// The length of the valid multi-byte character at `s`, or 0. Bulk validation needs no error
/// details, and a fixed length per branch lets the compiler unroll the checks.
std::size_t validMultiByteLength(const char *s, std::size_t available) {
    switch (announcedLength(*s)) {
    case 2:
        return startsValidSequence<2>(s, available) ? 2 : 0;
    case 3:
        return startsValidSequence<3>(s, available) ? 3 : 0;
    case 4:
        return startsValidSequence<4>(s, available) ? 4 : 0;
    default:
        return 0;
    }
}

/// Skips ASCII bytes, a machine word at a time while it can.
const char *skipAscii(const char *s, const char *end) {
    constexpr std::uint64_t highBits = 0x8080808080808080;
    std::uint64_t word = 0;
    while (static_cast<std::size_t>(end - s) >= sizeof(word)) {
        std::memcpy(&word, s, sizeof(word));
        if ((word & highBits) != 0) {
            break;
        }
        s += sizeof(word);
    }
    while (s != end && isAscii(*s)) {
        ++s;
    }
    return s;
}

std::size_t countValidCharacters(std::string_view text) {
    const char *s = text.data();
    const char *const end = s + text.size();
    std::size_t continuationBytes = 0;
    while (s != end) {
        if (isAscii(*s)) {
            s = skipAscii(s, end);
            continue;
        }
        const auto length = validMultiByteLength(s, end - s);
        if (length == 0) {
            return kemro::utf8::invalidLength;
        }
        s += length;
        continuationBytes += length - 1;
    }
    return text.size() - continuationBytes;
}

} // namespace

std::size_t kemro_utf8_strlen(const char *s) { return kemro_utf8_strnlen(s, unlimited); }

std::size_t kemro_utf8_strnlen(const char *s, std::size_t n) {
    std::size_t count = 0;
    while (n > 0 && *s != '\0') {
        const auto length = characterLength(s, n);
        if (length == 0) {
            break;
        }
        s += length;
        n -= length;
        ++count;
    }
    return count;
}

std::size_t kemro_utf8_strnlen_validated(const char *s, std::size_t n) {
    // The NUL is found first, because the buffer may end there although `n` reaches further.
    return n == 0 ? 0 : countValidCharacters({s, strnlen(s, n)});
}

bool kemro_utf8_check_string(const char *s) {
    return countValidCharacters(s) != kemro::utf8::invalidLength;
}

int kemro_utf8_char_len(const char *s) { return static_cast<int>(characterLength(s)); }

const char *kemro_utf8_get_char(const char *s, std::uint32_t *chr) {
    const auto length = characterLength(s);
    *chr = decode(s, length);
    return s + length;
}

const char *kemro_utf8_get_nth_char(const char *s, std::uint32_t n) {
    for (; n > 0 && *s != '\0'; --n) {
        s += characterLength(s);
    }
    return s;
}

std::uint32_t kemro_utf8_get_char_validated(const char *s, int maxLen, int *plen) {
    if (maxLen <= 0) {
        return truncatedChar;
    }
    const auto available = static_cast<std::size_t>(maxLen);
    const auto length = announcedLength(*s);
    if (length == 1 && !isAscii(*s)) {
        return invalidChar;
    }
    const auto end = endOfContinuations(s, std::min(length, available));
    if (available < length) {
        return end == available ? truncatedChar : invalidChar;
    }
    if (end < length) {
        return s[end] == '\0' ? truncatedChar : invalidChar;
    }
    const auto value = decode(s, length);
    if (!isValidEncoding(value, length)) {
        return invalidChar;
    }
    if (plen) {
        *plen = static_cast<int>(length);
    }
    return value;
}

void kemro_utf8_strncpy(char *dst, const char *s, std::size_t n) {
    std::size_t used = 0;
    while (used < n && s[used] != '\0') {
        const auto length = characterLength(s + used);
        if (length > n - used) {
            break;
        }
        used += length;
    }
    std::fill_n(std::copy_n(s, used, dst), n - used, '\0');
}

int kemro_ucs4_char_len(std::uint32_t c) {
    return static_cast<int>(std::ranges::upper_bound(smallestValue, c) - smallestValue.begin()) - 1;
}

int kemro_ucs4_to_utf8(std::uint32_t c, char *out) {
    const int length = kemro_ucs4_char_len(c);
    out[length] = '\0';
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    const std::uint32_t leadMarker = length == 1 ? 0 : 0xFF00U >> length;
    out[0] = static_cast<char>(leadMarker | c);
    return length;
}

namespace kemro::utf8 {

std::string UCS4ToUTF8(std::uint32_t c) {
    std::array<char, maxSequenceLength + 1> buffer{};
    kemro_ucs4_to_utf8(c, buffer.data());
    return buffer.data();
}

void UTF8Iterator::decode() {
    length_ = 0;
    if (rest_.empty()) {
        return;
    }
    const auto available = static_cast<int>(std::min(rest_.size(), maxSequenceLength));
    codePoint_ = kemro_utf8_get_char_validated(rest_.data(), available, &length_);
    if (!UCS4IsValid(codePoint_)) {
        throw std::runtime_error("Invalid UTF8 character.");
    }
}

} // namespace kemro::utf8
