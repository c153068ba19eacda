// UTF-8 lengths, validation, decoding and encoding.

#include <kemro/utils/utf8.h>

#include "utf8sequence.h"
#include "utf8validation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using namespace kemro::utf8::detail;
using kemro::utf8::invalidChar;
using kemro::utf8::truncatedChar;

constexpr auto unlimited = std::numeric_limits<std::size_t>::max();

/// The length of the character at `s`, unvalidated; 0 when it would go on after `available` bytes.
std::size_t characterLength(const char *s, std::size_t available = unlimited) {
    const auto length = announcedLength(*s);
    const auto end = endOfContinuations(s, std::min(length, available));
    if (end == length) {
        return length;
    }
    return end == available ? 0 : 1;
}

static_assert(notValid == kemro::utf8::invalidLength);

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
    return n == 0 ? 0 : countValid({s, strnlen(s, n)});
}

bool kemro_utf8_check_string(const char *s) { return countValid(s) != kemro::utf8::invalidLength; }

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
