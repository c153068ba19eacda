// The vector UTF-8 validators against the scalar one on long, edge and mutated texts.

#include "utf8validation.h"

#include <kemro/utils/utf8.h>

#include <gmock/gmock.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kemro::utf8::detail {
namespace {

using namespace std::string_literals;

/// The scalar count, after checking that every vector validator of this machine agrees. Each
/// runs on a copy of exactly the text's size, so that a read past it shows under ASan.
std::size_t countEverywhere(std::string_view text) {
    const auto copy = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), copy.get());
    const auto expected = countValidScalar(copy.get(), text.size());
    for (const auto &validator : vectorValidators()) {
        EXPECT_EQ(validator.count(copy.get(), text.size()), expected)
            << validator.name << " on " << testing::PrintToString(std::string(text));
    }
    return expected;
}

TEST(Utf8Validation, VectorsAgreeOnEveryCodePointInALongText) {
    std::string text;
    std::size_t characters = 0;
    for (std::uint32_t value = 1; value < 0x110000; ++value) {
        if (UCS4IsValid(value)) {
            text += UCS4ToUTF8(value);
            ++characters;
        }
    }
    EXPECT_EQ(countEverywhere(text), characters);
    EXPECT_EQ(countValid(text), characters);
}

// Each sequence at every position of a frame of two vectors, and at its very end.
TEST(Utf8Validation, VectorsAgreeOnEdgeSequencesWherePlaced) {
    const std::string sequences[] = {
        "\xC2\x80"s, "\xDF\xBF"s, "\xE0\xA0\x80"s, "\xEF\xBF\xBF"s, "\xF0\x90\x80\x80"s,
        "\xF4\x8F\xBF\xBF"s, "\xED\x9F\xBF"s, "\xEE\x80\x80"s,
        // Overlong
        "\xC0\xAF"s, "\xC1\xBF"s, "\xE0\x9F\xBF"s, "\xF0\x8F\xBF\xBF"s,
        // Surrogates, and above 0x10FFFF
        "\xED\xA0\x80"s, "\xED\xBF\xBF"s, "\xF4\x90\x80\x80"s, "\xF5\x80\x80\x80"s,
        "\xF7\xBF\xBF\xBF"s, "\xF8\x88\x80\x80\x80"s, "\xFC\x84\x80\x80\x80\x80"s,
        // Stray, truncated or interrupted
        "\x80"s, "\xBF\xBF"s, "\xFE"s, "\xFF"s, "\xC2"s, "\xE2\x82"s, "\xF0\x9F\x98"s, "\xE2x\x82"s,
        "\xC2\xC2\x80"s, "\xF0\x9F\x98\x80\x80"s, "a\0b"s};
    for (const auto &sequence : sequences) {
        for (std::size_t at = 0; at + sequence.size() <= 64; ++at) {
            auto framed = std::string(64, 'a');
            framed.replace(at, sequence.size(), sequence);
            countEverywhere(framed);
            countEverywhere(std::string_view(framed).substr(0, at + sequence.size()));
        }
    }
}

// Valid text, cut and changed at random: truncations, stray bytes, NUL and neighbours of every
// boundary that the checks draw.
TEST(Utf8Validation, VectorsAgreeOnMutatedText) {
    const std::string sample = "输入法框架 version 5 は日本語も入力できます。한국어 입력 😀, OK? ";
    constexpr unsigned char interesting[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                             0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0,
                                             0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF};
    std::mt19937 random(5);
    std::size_t valid = 0;
    for (int trial = 0; trial < 20'000; ++trial) {
        std::string text;
        const auto length = random() % 300;
        while (text.size() < length) {
            auto start = random() % sample.size();
            while ((sample[start] & 0xC0) == 0x80) {
                --start;
            }
            text += sample.substr(start);
        }
        if (random() % 2 == 0) {
            text.resize(length);
        }
        for (auto changes = random() % 3; changes > 0 && !text.empty(); --changes) {
            text[random() % text.size()] =
                static_cast<char>(interesting[random() % std::size(interesting)]);
        }
        valid += countEverywhere(text) != notValid;
    }
    // Both outcomes must have been tried often.
    EXPECT_GT(valid, 2'000U);
    EXPECT_LT(valid, 18'000U);
}

} // namespace
} // namespace kemro::utf8::detail
