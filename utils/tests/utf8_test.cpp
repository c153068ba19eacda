// UTF-8: encoding, validation, truncation, counting, copying and ranges.

#include <kemro/utils/utf8.h>

#include <kemro/testing/matchers.h>

#include <vector>

namespace kemro::utf8 {
namespace {

using namespace std::string_literals;

// Exercises the UTF-8 functions from single characters up to whole strings. The encoder and the
// unvalidated decoder accept values up to 0x7FFFFFFF in six bytes, whereas the validating
// functions accept just Unicode scalar values and tell broken input from input that ends too
// early. Counting, stepping, copying and the range are then checked at limits, at NUL bytes and on
// malformed text.
TEST(Utf8, EncodesAndDecodesTheBoundariesOfEveryLength) {
    // The values sit on both sides of each change of length: 0x7FF is the last to fit two bytes
    // and 0x800 the first to need three.
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
        {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    for (const auto &[value, bytes] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(UCS4ToUTF8(value), bytes);
        EXPECT_EQ(kemro_ucs4_char_len(value), std::ssize(bytes));
        EXPECT_EQ(kemro_utf8_char_len(bytes.c_str()), std::ssize(bytes));
        std::uint32_t decoded = 0;
        // The decoder returns the position just after the character, so a caller can step through
        // text with it.
        EXPECT_EQ(kemro_utf8_get_char(bytes.c_str(), &decoded), bytes.c_str() + bytes.size());
        EXPECT_EQ(decoded, value);
    }
    // Zero gives an empty string, not a string holding one NUL byte.
    EXPECT_EQ(UCS4ToUTF8(0), "");
}

TEST(Utf8, ValidatesExactlyTheScalarValues) {
    // Starts at 1 because a zero byte would end the string that the check below reads, and runs a
    // little past 0x10FFFF to meet values that encode but are not valid.
    for (std::uint32_t value = 1; value <= 0x110010; ++value) {
        // Room for the longest sequence, six bytes, and the terminator that
        // kemro_utf8_check_string needs.
        char bytes[7];
        const int length = kemro_ucs4_to_utf8(value, bytes);
        const bool isScalar = value < 0xD800 || (value > 0xDFFF && value <= 0x10FFFF);
        ASSERT_EQ(kemro_utf8_get_char_validated(bytes, length, nullptr),
                  isScalar ? value : invalidChar);
        ASSERT_EQ(kemro_utf8_check_string(bytes), isScalar) << value;
    }
}

TEST(Utf8, TellsInvalidSequencesFromTruncatedOnes) {
    // Complete but forbidden forms are invalid: C0 AF is an overlong 0x2F, ED A0 80 is the
    // surrogate 0xD800 and F4 90 80 80 is 0x110000. E2 82 is merely truncated, as a third byte
    // could still follow, but E2 82 x is invalid. A NUL counts as truncation after E2 82, yet as
    // an error directly after E2.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"\x80", invalidChar},
        {"\xFE", invalidChar},
        {"\xFF", invalidChar},
        {"\xC0\xAF", invalidChar},
        {"\xE0\x9F\xBF", invalidChar},
        {"\xF0\x8F\xBF\xBF", invalidChar},
        {"\xED\xA0\x80", invalidChar},
        {"\xF4\x90\x80\x80", invalidChar},
        {"\xF8\x88\x80\x80\x80", invalidChar},
        {"\xE2\x82x", invalidChar},
        {"\xE2x", invalidChar},
        {"\xE2\0"s, invalidChar},
        {"\xE2", truncatedChar},
        {"\xE2\x82", truncatedChar},
        {"\xE2\x82\0"s, truncatedChar},
    };
    for (const auto &[text, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        // Without a terminator, so that the sanitizer sees a read past the end.
        const std::vector<char> bytes(text.begin(), text.end());
        int length = -1;
        EXPECT_EQ(kemro_utf8_get_char_validated(bytes.data(), std::ssize(bytes), &length), error);
        // On an error the length output must stay as the caller left it.
        EXPECT_EQ(length, -1);
        EXPECT_EQ(kemro_utf8_strnlen_validated(bytes.data(), bytes.size()), invalidLength);
        EXPECT_FALSE(kemro_utf8_check_string(("some leading ASCII" + text).c_str()));
    }
    EXPECT_EQ(kemro_utf8_get_char_validated("a", 0, nullptr), truncatedChar);
    // A negative length is treated like an empty input, not as "up to the NUL".
    EXPECT_EQ(kemro_utf8_get_char_validated("a", -1, nullptr), truncatedChar);
}

TEST(Utf8, CountsCharactersWithinALimitAndBeforeANul) {
    // With limit 2, "aé" ends inside the é: the unvalidated count drops the partial character and
    // gives 1, the validated one fails. A NUL ends both counts, so the 0xFF behind it is not seen.
    const struct {
        std::string text;
        std::size_t limit, unvalidated, validated;
    } cases[] = {
        {"", 0, 0, 0},
        {"aé€😀", 10, 4, 4},
        {"aé", 2, 1, invalidLength},
        {"0123456789abcdef€0123456789", 29, 27, 27},
        {"ab\0\xFF"s, 4, 2, 2},
        {"ab\0"s, 1000, 2, 2},
        {"a\x80z", 3, 3, invalidLength},
        {"\xE2z", 2, 2, invalidLength},
        {"\xE2\x82\0"s, 3, 2, invalidLength},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The buffer holds no more than the text itself, so with limit 1000 a count that ignored
        // the NUL would read past its end.
        const auto kept = c.text.substr(0, c.limit);
        const std::vector<char> bytes(kept.begin(), kept.end());
        EXPECT_EQ(kemro_utf8_strnlen(bytes.data(), c.limit), c.unvalidated);
        EXPECT_EQ(kemro_utf8_strnlen_validated(bytes.data(), c.limit), c.validated);
    }
}

TEST(Utf8, UnvalidatedStepsTakeAStrayByteAsACharacter) {
    // The bytes are C3 A9, E2, 82 and z. The unfinished E2 82 counts as two characters, so
    // character 2 starts at offset 3, and an index beyond the text stops at the terminator, offset
    // 5.
    const char *text = "é\xE2\x82z";
    EXPECT_EQ(kemro_utf8_strlen(text), 4U);
    EXPECT_EQ(kemro_utf8_get_nth_char(text, 2), text + 3);
    EXPECT_EQ(kemro_utf8_get_nth_char(text, 99), text + 5);
    std::uint32_t value = 0;
    EXPECT_EQ(kemro_utf8_get_char(text + 2, &value), text + 3);
    EXPECT_EQ(value, 0xE2U);
}

TEST(Utf8, StrncpyCopiesWholeCharactersAndPads) {
    // Indexed by n, the bytes that may be written; each # left over is a byte that was not
    // touched. At n = 3 the € does not fit in the two bytes after the a, so both become NUL. At n
    // = 4 the text fits exactly and gets no terminator.
    const std::string expected[] = {"######", "a#####", "a\0####"s, "a\0\0###"s, "a€##", "a€\0#"s};
    for (std::size_t n = 0; n < std::size(expected); ++n) {
        std::string buffer = "######";
        kemro_utf8_strncpy(buffer.data(), "a€", n);
        EXPECT_EQ(buffer, expected[n]);
    }
}

TEST(Utf8, RangeYieldsCodePointsAndThrowsOnBadText) {
    const auto decodeAll = [](const std::string &text) {
        const auto range = MakeUTF8StringViewRange(text);
        return std::vector(range.begin(), range.end());
    };
    EXPECT_THAT(decodeAll(""), testing::IsEmpty());
    // The range is bounded by the string's size, so a NUL is yielded as an ordinary code point.
    EXPECT_THAT(decodeAll("a\0€😀"s), testing::ElementsAre('a', 0, 0x20AC, 0x1F600));
    EXPECT_THAT([&] { decodeAll("a\xE2\x82"); },
                test::Throws<std::runtime_error>("Invalid UTF8 character."));
}

} // namespace
} // namespace kemro::utf8
