// UTF-8 lengths, validation, decoding and encoding.
#pragma once

#include <kemro/utils/export.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

// The unvalidated functions accept the historical sequences of one to six bytes and never fail: a
// byte that starts no complete sequence is one character of its own value. The validating ones
// accept only the shortest form of a Unicode scalar value.
extern "C" {

/// The number of characters before the terminating NUL; unvalidated.
KEMRO_EXPORT std::size_t kemro_utf8_strlen(const char *s);

/// The number of characters that lie wholly within the first `n` bytes and before a NUL;
/// unvalidated. Never reads `s[n]`.
KEMRO_EXPORT std::size_t kemro_utf8_strnlen(const char *s, std::size_t n);

/// The number of characters in the first `n` bytes and before a NUL, or
/// `kemro::utf8::invalidLength` when one of them is invalid or cut short.
KEMRO_EXPORT std::size_t kemro_utf8_strnlen_validated(const char *s, std::size_t n);

/// Whether every character before the terminating NUL is valid.
KEMRO_EXPORT bool kemro_utf8_check_string(const char *s);

/// The length in bytes of the character at `s`; unvalidated.
KEMRO_EXPORT int kemro_utf8_char_len(const char *s);

/// Decodes the character at `s` into `chr` and returns the position after it; unvalidated.
KEMRO_EXPORT const char *kemro_utf8_get_char(const char *s, std::uint32_t *chr);

/// The position `n` characters after `s`, or that of the terminating NUL; unvalidated.
KEMRO_EXPORT const char *kemro_utf8_get_nth_char(const char *s, std::uint32_t n);

/// Decodes the character in the first `maxLen` bytes at `s` and stores its length in `plen`, if
/// given. Fails with `kemro::utf8::invalidChar` or `kemro::utf8::truncatedChar`.
KEMRO_EXPORT std::uint32_t kemro_utf8_get_char_validated(const char *s, int maxLen, int *plen);

/// Copies the whole characters of `s` that fit into `n` bytes and pads the rest with NULs. Like
/// `strncpy`, it leaves `dst` unterminated when the characters fill it exactly.
KEMRO_EXPORT void kemro_utf8_strncpy(char *dst, const char *s, std::size_t n);

/// The length in bytes of the encoding of `c`.
KEMRO_EXPORT int kemro_ucs4_char_len(std::uint32_t c);

/// Writes the encoding of `c` and a NUL to `out`, which must hold 7 bytes, and returns the length
/// of the encoding; unvalidated.
KEMRO_EXPORT int kemro_ucs4_to_utf8(std::uint32_t c, char *out);

} // extern "C"

namespace kemro::utf8 {

inline constexpr auto invalidChar = static_cast<std::uint32_t>(-1);
inline constexpr auto truncatedChar = static_cast<std::uint32_t>(-2);
inline constexpr auto invalidLength = static_cast<std::size_t>(-1);

/// Whether `c` is a Unicode scalar value: in range, and not a surrogate.
constexpr bool UCS4IsValid(std::uint32_t c) noexcept {
    return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
}

/// The encoding of `c`, unvalidated; empty for 0.
KEMRO_EXPORT std::string UCS4ToUTF8(std::uint32_t c);

/// Walks the code points of a text. Stepping onto a sequence that is not valid throws
/// `std::runtime_error`.
class KEMRO_EXPORT UTF8Iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::uint32_t;

    UTF8Iterator() = default;
    explicit UTF8Iterator(std::string_view text) : rest_(text) { decode(); }

    std::uint32_t operator*() const noexcept { return codePoint_; }
    /// The bytes of the current character.
    std::string_view view() const noexcept { return rest_.substr(0, length_); }

    UTF8Iterator &operator++() {
        rest_.remove_prefix(length_);
        decode();
        return *this;
    }
    UTF8Iterator operator++(int) {
        const auto previous = *this;
        ++*this;
        return previous;
    }

    friend bool operator==(const UTF8Iterator &a, const UTF8Iterator &b) noexcept {
        return a.rest_.size() == b.rest_.size();
    }

private:
    void decode();

    std::string_view rest_;
    std::uint32_t codePoint_ = 0;
    int length_ = 0;
};

/// The code points of a text that it does not own.
class UTF8StringViewRange {
public:
    explicit UTF8StringViewRange(std::string_view text) noexcept : text_(text) {}

    UTF8Iterator begin() const { return UTF8Iterator(text_); }
    UTF8Iterator end() const noexcept { return {}; }

private:
    std::string_view text_;
};

inline UTF8StringViewRange MakeUTF8StringViewRange(std::string_view text) noexcept {
    return UTF8StringViewRange(text);
}

} // namespace kemro::utf8
