// Reads colours from hexadecimal and decimal text, and writes them as hexadecimal.

#include <kemro/utils/color.h>

#include <kemro/internal/ascii.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace kemro {
namespace {

Color parseHexadecimal(std::string_view text) {
    std::uint32_t value = 0;
    const auto digits =
        std::from_chars(text.data(), text.data() + text.size(), value, 16).ptr - text.data();
    if (digits != 6 && digits != 8) {
        throw ColorParseException();
    }
    const std::uint32_t rgba = digits == 6 ? value << 8 | 0xFF : value;
    const auto byteAt = [rgba](int shift) { return static_cast<std::uint8_t>(rgba >> shift); };
    return {byteAt(24), byteAt(16), byteAt(8), byteAt(0)};
}

/// Reads a number at full width, so that a large one is clamped instead of wrapping around.
std::uint16_t takeDecimalChannel(const char *&text) {
    char *end = nullptr;
    const auto value = std::strtoul(text, &end, 10);
    if (end == text) {
        throw ColorParseException();
    }
    text = end;
    return static_cast<std::uint16_t>(std::min(value, 255UL));
}

Color parseDecimal(const char *text) {
    const auto red = takeDecimalChannel(text);
    const auto green = takeDecimalChannel(text);
    const auto blue = takeDecimalChannel(text);
    return {red, green, blue};
}

} // namespace

const char *ColorParseException::what() const noexcept { return "Color parse error"; }

void Color::setFromString(const char *text) {
    if (!text) {
        throw ColorParseException();
    }
    std::string_view rest = text;
    ascii::takeWhile(rest, ascii::isSpace);
    *this = ascii::take(rest, '#') ? parseHexadecimal(rest) : parseDecimal(text);
}

std::string Color::toString() const {
    const auto rgb = fmt::format("#{:02x}{:02x}{:02x}", red(), green(), blue());
    return alpha() == 255 ? rgb : fmt::format("{}{:02x}", rgb, alpha());
}

std::uint16_t Color::fromFraction(float value) noexcept {
    const double clamped = std::isnan(value) ? 0 : std::clamp(value, 0.0F, 1.0F);
    return static_cast<std::uint16_t>(std::lround(clamped * full));
}

std::ostream &operator<<(std::ostream &out, const Color &color) {
    return out << "Color(" << color.toString() << ")";
}

} // namespace kemro
