// Parses web addresses.

#include <kemro/platform/workspace.h>

#include <algorithm>
#include <cctype>

namespace kemro::platform {
namespace {

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Bytes from 0x80 up fail whether char is signed or not: as negatives they are not above ' ',
// otherwise they are not below 0x7f.
bool isUrlCharacter(char c) { return c > ' ' && c < 0x7f; }

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    const auto colon = text.find(':');
    // Text without a colon, empty text included, is refused before text[0] is read.
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size() ||
        !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::all_of(text.begin(), text.begin() + colon, isSchemeCharacter) ||
        !std::all_of(text.begin() + colon, text.end(), isUrlCharacter)) {
        return std::nullopt;
    }
    return Url(text);
}

} // namespace kemro::platform
