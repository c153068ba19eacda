// Color, an RGBA colour read from and written as text, and its parse exception.
#pragma once

#include <kemro/utils/export.h>

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>

namespace kemro {

class KEMRO_EXPORT ColorParseException : public std::exception {
public:
    const char *what() const noexcept override;
};

/// An RGBA colour with 16 bits per channel. Its integer interface counts from 0 to 255 and its
/// floating-point interface from 0 to 1; arguments beyond that are clamped.
class KEMRO_EXPORT Color {
public:
    /// Opaque black.
    constexpr Color() noexcept = default;
    constexpr Color(std::uint16_t red, std::uint16_t green, std::uint16_t blue,
                    std::uint16_t alpha = 255) noexcept
        : red_(widen(red)), green_(widen(green)), blue_(widen(blue)), alpha_(widen(alpha)) {}

    /// Reads "#rrggbb", "#rrggbbaa" or three decimal numbers, ignoring what follows. Anything else
    /// throws `ColorParseException` and leaves the colour as it was.
    void setFromString(const char *text);
    /// "#rrggbbaa", without the alpha of an opaque colour.
    std::string toString() const;

    constexpr std::uint16_t red() const noexcept { return red_ >> 8; }
    constexpr std::uint16_t green() const noexcept { return green_ >> 8; }
    constexpr std::uint16_t blue() const noexcept { return blue_ >> 8; }
    constexpr std::uint16_t alpha() const noexcept { return alpha_ >> 8; }

    constexpr void setRed(std::uint16_t value) noexcept { red_ = widen(value); }
    constexpr void setGreen(std::uint16_t value) noexcept { green_ = widen(value); }
    constexpr void setBlue(std::uint16_t value) noexcept { blue_ = widen(value); }
    constexpr void setAlpha(std::uint16_t value) noexcept { alpha_ = widen(value); }

    constexpr float redF() const noexcept { return toFraction(red_); }
    constexpr float greenF() const noexcept { return toFraction(green_); }
    constexpr float blueF() const noexcept { return toFraction(blue_); }
    constexpr float alphaF() const noexcept { return toFraction(alpha_); }

    void setRedF(float value) noexcept { red_ = fromFraction(value); }
    void setGreenF(float value) noexcept { green_ = fromFraction(value); }
    void setBlueF(float value) noexcept { blue_ = fromFraction(value); }
    void setAlphaF(float value) noexcept { alpha_ = fromFraction(value); }

    friend constexpr bool operator==(const Color &, const Color &) noexcept = default;

private:
    static constexpr std::uint16_t full = 0xFFFF;

    static constexpr std::uint16_t widen(std::uint16_t value) noexcept {
        return value > 255 ? full : static_cast<std::uint16_t>(value * 257);
    }
    static constexpr float toFraction(std::uint16_t channel) noexcept {
        return static_cast<float>(channel) / full;
    }
    static std::uint16_t fromFraction(float value) noexcept;

    std::uint16_t red_ = 0;
    std::uint16_t green_ = 0;
    std::uint16_t blue_ = 0;
    std::uint16_t alpha_ = full;
};

KEMRO_EXPORT std::ostream &operator<<(std::ostream &out, const Color &color);

} // namespace kemro
