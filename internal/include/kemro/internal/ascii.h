// Character classes that do not depend on the locale, and taking characters off a text.
#pragma once

#include <algorithm>
#include <string_view>

/// Character classes that, unlike those of <cctype>, do not depend on the locale.
namespace kemro::ascii {

constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isAlphanumeric(char c) { return isDigit(c) || isUpper(c) || isLower(c); }

/// Takes the leading characters that `accept` accepts off `text`.
template <typename Predicate>
constexpr std::string_view takeWhile(std::string_view &text, Predicate accept) {
    const auto taken = text.substr(0, std::ranges::find_if_not(text, accept) - text.begin());
    text.remove_prefix(taken.size());
    return taken;
}

/// Takes `c` off `text`, if it begins with it.
constexpr bool take(std::string_view &text, char c) {
    const bool found = text.starts_with(c);
    text.remove_prefix(found ? 1 : 0);
    return found;
}

} // namespace kemro::ascii
