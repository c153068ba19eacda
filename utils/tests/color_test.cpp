// Colours: parsing and printing, refused text, and clamped fractions.

#include <kemro/utils/color.h>

#include <kemro/testing/matchers.h>

#include <cmath>

namespace kemro {
namespace {

// Reads colours from text, prints them back and sets single channels from fractions. The tests
// start from a colour with 9 in all four channels, so that a channel which is wrongly left alone,
// or wrongly written, shows in the comparison.
TEST(Color, ParsesAndPrints) {
    const struct {
        const char *text;
        Color color;
        const char *printed;
    } cases[] = {
        {"#FF8000", {255, 128, 0}, "#ff8000"},
        {" \t#0a0b0c80", {10, 11, 12, 128}, "#0a0b0c80"},
        {"#000000ff", {}, "#000000"},
        {"#ff8000zz", {255, 128, 0}, "#ff8000"},
        {" 1\t2  +3 trailing", {1, 2, 3}, "#010203"},
        {"256 65536 99999999999999999999999", {300, 255, 255}, "#ffffff"},
    };
    for (const auto &c : cases) {
        Color color(9, 9, 9, 9);
        color.setFromString(c.text);
        // In the last row 256, 65536 and a number too long for an integer all end at 255, as does
        // the 300 given to the constructor.
        EXPECT_EQ(color, c.color) << c.text;
        EXPECT_EQ(color.toString(), c.printed);
    }
    EXPECT_EQ(testing::PrintToString(Color(1, 2, 3, 4)), "Color(#01020304)");
}

TEST(Color, RefusesOtherTextAndStaysAsItWas) {
    const char *const texts[] = {nullptr,      "",         "#",       "#fff",    "#1234567",
                                 "#123456789", "# 123456", "#0x1234", "#-12345", "ff8000",
                                 "1 2",        "1,2,3",    "1 2 x"};
    for (const char *text : texts) {
        Color color(9, 9, 9, 9);
        EXPECT_THAT([&] { color.setFromString(text); },
                    test::Throws<ColorParseException>("Color parse error"))
            << text;
        // Text such as "1 2 x" fails after two good numbers, and even those must not reach the
        // colour.
        EXPECT_EQ(color, Color(9, 9, 9, 9));
    }
}

TEST(Color, FractionsAreClampedAndKeepSixteenBits) {
    Color color(9, 9, 9, 9);
    color.setRedF(0.5F);
    color.setGreenF(-1);
    color.setBlueF(2);
    color.setAlphaF(NAN);
    // Half of 65535 rounds to 32768, or 0x8000, whose upper byte prints as 80. NaN counts as 0.
    EXPECT_EQ(color.toString(), "#8000ff00");
    EXPECT_EQ(color.redF(), 32768.0F / 65535);
    // Equality looks at all sixteen bits, so 0x8000 differs from an eight-bit 0x80 widened by the
    // constructor.
    EXPECT_NE(color, Color(0x80, 0, 255, 0));
}

} // namespace
} // namespace kemro
