// The UTF-8 validator on NEON vectors.

#include "utf8validation.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstdint>
#include <cstring>

namespace kemro::utf8::detail {
namespace neon {

// Every 64-bit ARM processor has these instructions, so no choice is made at run time.
struct Ops {
    using Vector = uint8x16_t;
    static constexpr std::size_t width = 16;

    static Vector load(const void *p) { return vld1q_u8(static_cast<const std::uint8_t *>(p)); }
    static Vector table(const std::uint8_t *p) { return vld1q_u8(p); }
    static Vector zero() { return vdupq_n_u8(0); }
    static Vector splat(std::uint8_t b) { return vdupq_n_u8(b); }
    static Vector bitAnd(Vector a, Vector b) { return vandq_u8(a, b); }
    static Vector bitOr(Vector a, Vector b) { return vorrq_u8(a, b); }
    static Vector bitXor(Vector a, Vector b) { return veorq_u8(a, b); }
    static Vector subtract(Vector a, Vector b) { return vsubq_u8(a, b); }
    static Vector subtractSaturated(Vector a, Vector b) { return vqsubq_u8(a, b); }
    // The shift acts on each byte separately, so no bits of a neighbour need masking off.
    static Vector highHalf(Vector a) { return vshrq_n_u8(a, 4); }
    static Vector lowHalf(Vector a) { return vandq_u8(a, splat(0x0F)); }
    static Vector lookUp(Vector table, Vector index) { return vqtbl1q_u8(table, index); }
    // The unsigned maximum reaches 0x80 exactly when some byte has its top bit set.
    static bool anyHighBit(Vector a) { return vmaxvq_u8(a) >= 0x80; }
    static bool isZero(Vector a) { return vmaxvq_u8(a) == 0; }
    // Read as signed, continuation bytes 0x80 to 0xBF are -128 to -65. So 0xBF gives all ones,
    // while 0xC0, which is -64, and ASCII give zero.
    static Vector continuationMask(Vector a) {
        return vcltq_s8(vreinterpretq_s8_u8(a), vdupq_n_s8(-64));
    }
    // The sum is widened: sixteen bytes of 255 make 4080, which a byte could not hold.
    static std::size_t sumBytes(Vector a) { return vaddlvq_u8(a); }
    template <int n>
    static Vector shiftIn(Vector current, Vector before) {
        // With n = 1 the result is byte 15 of `before`, then bytes 0 to 14 of `current`.
        return vextq_u8(before, current, 16 - n);
    }
};

#include "utf8vector.inc"

} // namespace neon

std::span<const VectorValidator> vectorValidators() {
    // Static storage keeps the returned span valid after the call.
    static constexpr VectorValidator available[] = {{"NEON", neon::countValid}};
    return available;
}

} // namespace kemro::utf8::detail

#endif
