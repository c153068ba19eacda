// Byte string helpers: trimming, splitting, joining, escaping and paths.
#pragma once

#include <kemro/utils/export.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Helpers for byte strings. None of them depends on the locale, keeps state or takes a lock.
namespace kemro::stringutils {

/// The bytes that count as white space.
inline constexpr std::string_view whitespace = " \t\n\v\f\r";

enum class SplitBehavior { KeepEmptyPieces = 0, SkipEmptyPieces = 1 };

constexpr bool startsWith(std::string_view str, std::string_view prefix) noexcept {
    return str.starts_with(prefix);
}

constexpr bool endsWith(std::string_view str, std::string_view suffix) noexcept {
    return str.ends_with(suffix);
}

/// The bounds [start, end) of `str` without its outer white space; (size, size) if nothing is left.
KEMRO_EXPORT std::pair<std::size_t, std::size_t> trimInplace(std::string_view str) noexcept;
KEMRO_EXPORT std::string_view trimView(std::string_view str) noexcept;
KEMRO_EXPORT std::string trim(std::string_view str);

/// Cuts `str` at every byte that occurs in `delimiters`.
KEMRO_EXPORT std::vector<std::string>
split(std::string_view str, std::string_view delimiters,
      SplitBehavior behavior = SplitBehavior::SkipEmptyPieces);

/// Joins the strings of a range, with `delimiter` between each two.
template <std::forward_iterator Iterator>
std::string join(Iterator first, Iterator last, std::string_view delimiter) {
    std::string result;
    if (first == last) {
        return result;
    }
    std::size_t length = 0;
    for (auto it = first; it != last; ++it) {
        length += std::string_view(*it).size() + delimiter.size();
    }
    result.reserve(length - delimiter.size());
    result += *first;
    while (++first != last) {
        result += delimiter;
        result += *first;
    }
    return result;
}

/// Replaces the occurrences of `before`, left to right and without overlap. An empty `before`
/// occurs nowhere.
KEMRO_EXPORT std::string replaceAll(std::string str, std::string_view before,
                                    std::string_view after);

/// The last occurrence of the needle that starts at or before `from`, or null. `from` is not
/// clamped: beyond `haystackLength` nothing is found.
KEMRO_EXPORT const char *backwardSearch(const char *haystack, std::size_t haystackLength,
                                        const char *needle, std::size_t needleLength,
                                        std::size_t from) noexcept;
KEMRO_EXPORT char *backwardSearch(char *haystack, std::size_t haystackLength, const char *needle,
                                  std::size_t needleLength, std::size_t from) noexcept;
/// As above, giving the index of the occurrence or `std::string::npos`.
KEMRO_EXPORT std::size_t backwardSearch(std::string_view haystack, std::string_view needle,
                                        std::size_t from) noexcept;

/// Resolves the escapes `\\`, `\n` and, with `unescapeQuote`, `\"` in place, dropping everything
/// from the first NUL byte on. Any other escape gives false and leaves `str` partly rewritten.
KEMRO_EXPORT bool unescape(std::string &str, bool unescapeQuote);

/// The form in which a configuration file stores `text`: escaped, and quoted where necessary.
KEMRO_EXPORT std::string escapeForValue(std::string_view text);

/// The inverse of `escapeForValue`, up to the first NUL byte; empty when an escape is malformed.
KEMRO_EXPORT std::optional<std::string> unescapeForValue(std::string_view text);

namespace details {

KEMRO_EXPORT std::string concatPieces(std::initializer_list<std::string_view> pieces);
KEMRO_EXPORT std::string concatPathPieces(std::initializer_list<std::string_view> pieces);

} // namespace details

/// Concatenates strings with a single allocation.
template <typename... Pieces>
std::string concat(const Pieces &...pieces) {
    return details::concatPieces({std::string_view(pieces)...});
}

/// Joins path pieces with exactly one "/" between each two, whatever slashes they begin or end
/// with. The first piece keeps its leading slashes; empty pieces are not dropped.
template <typename... Pieces>
std::string joinPath(const Pieces &...pieces) {
    return details::concatPathPieces({std::string_view(pieces)...});
}

} // namespace kemro::stringutils
