// Trimming, splitting, searching, escaping and joining byte strings.

#include <kemro/utils/stringutils.h>

#include <kemro/internal/ascii.h>

#include <algorithm>
#include <cstdint>

namespace kemro::stringutils {
namespace {

constexpr auto npos = std::string_view::npos;

/// A line feed needs no quotes, because its escape already protects it from being trimmed.
constexpr bool needsQuotes(char c) { return c == '"' || (ascii::isSpace(c) && c != '\n'); }

/// What a backslash followed by `c` stands for, or nothing when that escape is not allowed.
constexpr std::optional<char> escapedCharacter(char c, bool unescapeQuote) {
    if (c == 'n') {
        return '\n';
    }
    if (c == '\\' || (c == '"' && unescapeQuote)) {
        return c;
    }
    return std::nullopt;
}

constexpr bool needsEscape(char c) { return c == '\\' || c == '\n' || c == '"'; }

std::string_view withoutTrailingSlashes(std::string_view piece) {
    return piece.substr(0, piece.find_last_not_of('/') + 1);
}

std::string_view withoutOuterSlashes(std::string_view piece) {
    piece.remove_prefix(std::min(piece.find_first_not_of('/'), piece.size()));
    return withoutTrailingSlashes(piece);
}

std::size_t totalLength(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (const auto piece : pieces) {
        length += piece.size();
    }
    return length;
}

std::size_t countOccurrences(std::string_view str, std::string_view needle) {
    std::size_t count = 0;
    for (auto at = str.find(needle); at != npos; at = str.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

/// The polynomial hash of a window of bytes that slides towards the front of a text.
class RollingHash {
public:
    explicit RollingHash(std::string_view window) {
        for (const char c : window) {
            value_ += byte(c) * weightPastEnd_;
            weightPastEnd_ *= base;
        }
    }

    void slide(char entering, char leaving) {
        value_ = value_ * base + byte(entering) - byte(leaving) * weightPastEnd_;
    }

    std::uint64_t value() const { return value_; }

private:
    static constexpr std::uint64_t base = 1099511628211;
    static std::uint64_t byte(char c) { return static_cast<unsigned char>(c); }

    std::uint64_t value_ = 0;
    std::uint64_t weightPastEnd_ = 1;
};

} // namespace

std::pair<std::size_t, std::size_t> trimInplace(std::string_view str) noexcept {
    std::size_t start = 0;
    std::size_t end = str.size();
    while (start < end && ascii::isSpace(str[start])) {
        ++start;
    }
    while (start < end && ascii::isSpace(str[end - 1])) {
        --end;
    }
    return {start, end};
}

std::string_view trimView(std::string_view str) noexcept {
    const auto [start, end] = trimInplace(str);
    return str.substr(start, end - start);
}

std::string trim(std::string_view str) { return std::string(trimView(str)); }

std::vector<std::string> split(std::string_view str, std::string_view delimiters,
                               SplitBehavior behavior) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= str.size();) {
        const auto end = std::min(str.find_first_of(delimiters, start), str.size());
        if (end > start || behavior == SplitBehavior::KeepEmptyPieces) {
            pieces.emplace_back(str.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

std::string replaceAll(std::string str, std::string_view before, std::string_view after) {
    const auto count = before.empty() ? 0 : countOccurrences(str, before);
    if (count == 0) {
        return str;
    }
    std::string result;
    result.reserve(str.size() - count * before.size() + count * after.size());
    std::size_t copied = 0;
    for (auto at = str.find(before); at != npos; at = str.find(before, copied)) {
        result.append(str, copied, at - copied).append(after);
        copied = at + before.size();
    }
    result.append(str, copied);
    return result;
}

std::size_t backwardSearch(std::string_view haystack, std::string_view needle,
                           std::size_t from) noexcept {
    if (haystack.size() < needle.size() || haystack.size() < from) {
        return npos;
    }
    auto position = std::min(from, haystack.size() - needle.size());
    const auto wanted = RollingHash(needle).value();
    RollingHash window(haystack.substr(position, needle.size()));
    while (window.value() != wanted || haystack.substr(position, needle.size()) != needle) {
        if (position == 0) {
            return npos;
        }
        --position;
        window.slide(haystack[position], haystack[position + needle.size()]);
    }
    return position;
}

const char *backwardSearch(const char *haystack, std::size_t haystackLength, const char *needle,
                           std::size_t needleLength, std::size_t from) noexcept {
    const auto position = backwardSearch({haystack, haystackLength}, {needle, needleLength}, from);
    return position == npos ? nullptr : haystack + position;
}

char *backwardSearch(char *haystack, std::size_t haystackLength, const char *needle,
                     std::size_t needleLength, std::size_t from) noexcept {
    const char *constHaystack = haystack;
    return const_cast<char *>(
        backwardSearch(constHaystack, haystackLength, needle, needleLength, from));
}

bool unescape(std::string &str, bool unescapeQuote) {
    char *out = str.data();
    for (const char *in = str.c_str(); *in != '\0'; ++in) {
        char c = *in;
        if (c == '\\') {
            const auto escaped = escapedCharacter(*++in, unescapeQuote);
            if (!escaped) {
                return false;
            }
            c = *escaped;
        }
        *out++ = c;
    }
    str.resize(out - str.data());
    return true;
}

std::string escapeForValue(std::string_view text) {
    const std::string_view quote = std::ranges::any_of(text, needsQuotes) ? "\"" : "";
    std::string result;
    result.reserve(text.size() + std::ranges::count_if(text, needsEscape) + 2 * quote.size());
    result += quote;
    for (const char c : text) {
        if (needsEscape(c)) {
            result += '\\';
        }
        result += c == '\n' ? 'n' : c;
    }
    result += quote;
    return result;
}

std::optional<std::string> unescapeForValue(std::string_view text) {
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    auto rest = quoted ? text.substr(1, text.size() - 2) : text;
    rest = rest.substr(0, rest.find('\0'));
    std::string value;
    value.reserve(rest.size());
    // Copies the plain runs between escapes whole: most values have no escape at all.
    for (auto escape = rest.find('\\'); escape != npos; escape = rest.find('\\')) {
        value.append(rest.substr(0, escape));
        const auto escaped =
            escape + 1 < rest.size() ? escapedCharacter(rest[escape + 1], quoted) : std::nullopt;
        if (!escaped) {
            return std::nullopt;
        }
        value += *escaped;
        rest.remove_prefix(escape + 2);
    }
    value.append(rest);
    return value;
}

namespace details {

std::string concatPieces(std::initializer_list<std::string_view> pieces) {
    std::string result;
    result.reserve(totalLength(pieces));
    for (const auto piece : pieces) {
        result += piece;
    }
    return result;
}

std::string concatPathPieces(std::initializer_list<std::string_view> pieces) {
    std::string result;
    if (pieces.size() == 0) {
        return result;
    }
    result.reserve(totalLength(pieces) + pieces.size() - 1);

    const auto first = *pieces.begin();
    const auto trimmedFirst = withoutTrailingSlashes(first);
    const bool firstIsRoot = trimmedFirst.empty() && !first.empty();
    result += firstIsRoot ? first : trimmedFirst;

    bool needsSeparator = !firstIsRoot;
    for (const auto *piece = pieces.begin() + 1; piece != pieces.end(); ++piece) {
        if (std::exchange(needsSeparator, true)) {
            result += '/';
        }
        result += withoutOuterSlashes(*piece);
    }
    return result;
}

} // namespace details
} // namespace kemro::stringutils
