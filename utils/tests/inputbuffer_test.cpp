// The input buffer: typing, erasing, bad input, ASCII only and the fixed cursor.

#include <kemro/utils/inputbuffer.h>

#include <kemro/testing/matchers.h>
#include <kemro/utils/utf8.h>

namespace kemro {
namespace {

using enum InputBufferOption;
using namespace std::string_view_literals;
using test::Throws;

bool type(InputBuffer &buffer, std::string_view text) {
    // Pointer and length are passed on so that a NUL inside the text reaches the buffer. The
    // result is false when the text does not fit.
    return buffer.typeImpl(text.data(), text.size());
}

/// The text with "|" at the cursor. Also checks what the buffer says about each character.
std::string show(const InputBuffer &buffer) {
    std::size_t index = 0;
    std::size_t offset = 0;
    for (const auto codePoint : utf8::MakeUTF8StringViewRange(buffer.userInput())) {
        const auto end = offset + kemro_ucs4_char_len(codePoint);
        EXPECT_EQ(buffer.rangeAt(index), std::pair(offset, end));
        EXPECT_EQ(buffer.charAt(index++), codePoint);
        offset = end;
    }
    EXPECT_EQ(buffer.size(), index);
    // cursor() counts characters, but insert() needs the byte position that cursorByChar() gives.
    // After "a😀" these are 2 and 5.
    return std::string(buffer.userInput()).insert(buffer.cursorByChar(), "|");
}

TEST(InputBuffer, TypesAtTheCursor) {
    InputBuffer buffer;
    // Typing code point 0 succeeds and adds nothing.
    EXPECT_TRUE(buffer.type(0));
    EXPECT_EQ(show(buffer), "|");
    type(buffer, "aéb");
    EXPECT_EQ(show(buffer), "aéb|");
    buffer.setCursor(1);
    buffer.type(0x1F600);
    EXPECT_EQ(show(buffer), "a😀|éb");
    buffer.setCursor(0);
    type(buffer, "中文");
    EXPECT_EQ(show(buffer), "中文|a😀éb");
    // The argument may point into the storage that is being changed. Its six characters go in
    // after the first two, which moves the cursor from 2 to 8.
    type(buffer, buffer.userInput());
    buffer.shrinkToFit();
    EXPECT_EQ(show(buffer), "中文中文a😀éb|a😀éb");
    EXPECT_EQ(buffer.cursor(), 8U);
}

TEST(InputBuffer, ErasesWithOrWithoutCachedOffsets) {
    const struct {
        std::size_t cursor, from, to;
        const char *result;
    } cases[] = {
        {4, 0, 2, "中😀|"},   {1, 0, 2, "|中😀"},   {2, 0, 2, "|中😀"},
        {1, 1, 3, "a|😀"},    {0, 3, 4, "|aé中"},  {4, 2, 3, "aé😀|"},
        {2, 2, 2, "aé|中😀"}, {2, 3, 1, "aé|中😀"}, {2, 1, 5, "aé|中😀"},
    };
    for (const auto &c : cases) {
        for (const bool cached : {false, true}) {
            InputBuffer buffer;
            type(buffer, "aé中😀");
            buffer.setCursor(c.cursor);
            // show() asks for the range of each character, so offsets the buffer has cached by
            // then must not be stale after erase().
            if (cached) {
                show(buffer);
            }
            buffer.erase(c.from, c.to);
            EXPECT_EQ(show(buffer), c.result);
        }
    }
}

TEST(InputBuffer, RefusesBadTextAndPositionsWithoutChanging) {
    InputBuffer buffer;
    buffer.setMaxSize(3);
    type(buffer, "é中");
    // These are a lone continuation byte, a sequence cut short and an embedded NUL. The sv suffix
    // is needed to keep the text after the NUL.
    for (const auto text : {"\x80"sv, "\xE2\x82"sv, "a\0b"sv}) {
        EXPECT_THAT([&] { type(buffer, text); },
                    Throws<std::invalid_argument>("Invalid UTF-8 string"));
    }
    EXPECT_THROW(buffer.type(0xD800), std::invalid_argument);
    EXPECT_THAT([&] { buffer.setCursor(3); },
                Throws<std::out_of_range>("cursor position out of range"));
    EXPECT_THAT([&] { buffer.charAt(2); }, Throws<std::out_of_range>("out of range"));
    // The limit counts characters, not bytes. With two of three in use, "ab" is refused whole,
    // without taking the "a", while the four-byte emoji fits. Too much text returns false, whereas
    // malformed text throws.
    EXPECT_FALSE(type(buffer, "ab"));
    EXPECT_TRUE(type(buffer, "😀"));
    EXPECT_EQ(show(buffer), "é中😀|");
}

TEST(InputBuffer, AsciiOnly) {
    InputBuffer buffer(AsciiOnly);
    type(buffer, "abc");
    buffer.erase(0, 1);
    buffer.setCursor(1);
    buffer.type('x');
    EXPECT_THAT([&] { type(buffer, "é"); },
                Throws<std::invalid_argument>("ascii only buffer only accept ascii only string"));
    EXPECT_EQ(show(buffer), "bx|c");
}

TEST(InputBuffer, FixedCursor) {
    InputBuffer buffer(FixedCursor);
    type(buffer, "é中");
    // With a fixed cursor an erase that does not reach the end is ignored. If it had removed "é",
    // the size would be 1 and setCursor(2) would throw. The later erase(1, 2) ends at size() and
    // takes effect.
    buffer.erase(0, 1);
    buffer.setCursor(2);
    EXPECT_THAT(
        [&] { buffer.setCursor(0); },
        Throws<std::out_of_range>("only valid position of cursor is size() for fixed cursor"));
    buffer.erase(1, 2);
    EXPECT_EQ(show(buffer), "é|");
}

} // namespace
} // namespace kemro
