// Flags: testing for all or any bits, and operators that keep unnamed bits.

#include <kemro/utils/flags.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace kemro {
namespace {

enum class Bit : std::uint64_t { Low = 0x1, Middle = 0x2, High = std::uint64_t{1} << 40 };
using Bits = Flags<Bit>;

TEST(Flags, TestsForAllOrAnyOfSeveralBits) {
    constexpr Bits bits{Bit::Low, Bit::High};
    EXPECT_TRUE(bits.test(Bit::High));
    // test() needs each listed bit and testAny() needs one. Low is set and Middle is not, so the
    // same pair fails here and passes on the next line.
    EXPECT_FALSE(bits.test({Bit::Low, Bit::Middle}));
    EXPECT_TRUE(bits.testAny({Bit::Low, Bit::Middle}));
    EXPECT_FALSE(bits.testAny(Bit::Middle));
    EXPECT_TRUE(bits & Bit::High);
    EXPECT_FALSE(Bits());
}

TEST(Flags, OperatorsKeepWideAndUnnamedBits) {
    Bits bits(0xF0);
    bits |= Bit::High;
    bits ^= Bits{Bit::Low, Bit::Middle};
    bits &= ~Bits(Bit::Middle);
    // 0xF0 names no enumerator yet must survive. XOR with Low and Middle turns F0 into F3,
    // clearing Middle leaves F1, and High adds bit 40.
    EXPECT_EQ(bits.toInteger(), 0x100000000F1U);
    EXPECT_EQ(static_cast<std::uint64_t>(bits.unset({Bit::Low, Bit::High})), 0xF0U);
}

} // namespace
} // namespace kemro
