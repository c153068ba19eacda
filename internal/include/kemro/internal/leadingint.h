// parseLeadingInt, the decimal number that a text begins with.
#pragma once

#include <kemro/internal/ascii.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace kemro {

/// The decimal number that `text` begins with, as `std::stoi` reads it (leading white space and a
/// sign are accepted, trailing text is ignored), but without allocating or throwing.
inline std::optional<int> parseLeadingInt(std::string_view text) {
    ascii::takeWhile(text, ascii::isSpace);
    // from_chars knows only the minus sign.
    if (text.starts_with('+') && !text.starts_with("+-")) {
        text.remove_prefix(1);
    }
    int value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

} // namespace kemro
