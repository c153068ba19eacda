#include "leadingint.h"

#include <kemro/utils/stringutils.h>

#include <charconv>

namespace kemro {

std::optional<int> parseLeadingInt(std::string_view text) {
    text = stringutils::trimView(text);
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
