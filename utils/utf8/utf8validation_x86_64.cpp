// The UTF-8 validators on AVX2 and SSSE3 vectors, chosen at run time.

#include "utf8validation.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

// Everything from here on may use the vector units it names; only a processor that has them
// runs it, as vectorValidators() decides at run time.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace kemro::utf8::detail {
namespace avx2 {

struct Ops {
    using Vector = __m256i;
    static constexpr std::size_t width = 32;

    static Vector load(const void *p) { return _mm256_loadu_si256(static_cast<const Vector *>(p)); }
    static Vector table(const std::uint8_t *p) {
        // The 16 entries go into both halves because lookUp() shuffles each 128-bit half on its
        // own; with one copy, the upper 16 bytes would find no table.
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    }
    static Vector zero() { return _mm256_setzero_si256(); }
    static Vector splat(std::uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static Vector bitAnd(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector bitXor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    // Stops at zero instead of wrapping: 0x10 minus 0x20 gives 0, not 0xF0.
    static Vector subtractSaturated(Vector a, Vector b) { return _mm256_subs_epu8(a, b); }
    // There is no shift for single bytes, so 16-bit units are shifted and the bits from the
    // neighbour masked off. For the bytes 81 E2, the unit 0xE281 becomes 0x0E28, and the mask
    // leaves 08 0E.
    static Vector highHalf(Vector a) { return bitAnd(_mm256_srli_epi16(a, 4), splat(0x0F)); }
    static Vector lowHalf(Vector a) { return bitAnd(a, splat(0x0F)); }
    // An index with its top bit set gives zero; highHalf() and lowHalf() yield 0 to 15, which
    // always select an entry.
    static Vector lookUp(Vector table, Vector index) { return _mm256_shuffle_epi8(table, index); }
    static bool anyHighBit(Vector a) { return _mm256_movemask_epi8(a) != 0; }
    static bool isZero(Vector a) { return _mm256_testz_si256(a, a) != 0; }
    /// All ones in each lane that holds a continuation byte, 10______, the bytes below -64.
    static Vector continuationMask(Vector a) { return _mm256_cmpgt_epi8(splat(0xC0), a); }
    static std::size_t sumBytes(Vector a) {
        // The distance from zero is the byte itself, so this adds up each group of eight bytes
        // into a 64-bit lane, at most 2040, without overflow.
        const auto sums = _mm256_sad_epu8(a, zero());
        return static_cast<std::size_t>(
            _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
            _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    /// `current` moved up by `n` bytes, with the last `n` bytes of `before` below it.
    template <int n>
    static Vector shiftIn(Vector current, Vector before) {
        // The byte shift works within 128-bit halves, so the permute first builds the 16 bytes
        // that precede each half of `current`: the upper half of `before` and the lower half of
        // `current`. With n = 1, byte 0 comes from byte 31 of `before` and byte 16 from byte 15 of
        // `current`.
        return _mm256_alignr_epi8(current, _mm256_permute2x128_si256(before, current, 0x21),
                                  16 - n);
    }
};

#include "utf8vector.inc"

} // namespace avx2
} // namespace kemro::utf8::detail

#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

namespace kemro::utf8::detail {
namespace ssse3 {

struct Ops {
    using Vector = __m128i;
    static constexpr std::size_t width = 16;

    static Vector load(const void *p) { return _mm_loadu_si128(static_cast<const Vector *>(p)); }
    // One 16-byte table fills the vector, so nothing needs repeating.
    static Vector table(const std::uint8_t *p) { return load(p); }
    static Vector zero() { return _mm_setzero_si128(); }
    static Vector splat(std::uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector bitXor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    static Vector subtractSaturated(Vector a, Vector b) { return _mm_subs_epu8(a, b); }
    static Vector highHalf(Vector a) { return bitAnd(_mm_srli_epi16(a, 4), splat(0x0F)); }
    static Vector lowHalf(Vector a) { return bitAnd(a, splat(0x0F)); }
    static Vector lookUp(Vector table, Vector index) { return _mm_shuffle_epi8(table, index); }
    static bool anyHighBit(Vector a) { return _mm_movemask_epi8(a) != 0; }
    // SSSE3 lacks the single test instruction used for AVX2, so each byte is compared with zero
    // and all 16 result bits must be set.
    static bool isZero(Vector a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, zero())) == 0xFFFF; }
    static Vector continuationMask(Vector a) { return _mm_cmpgt_epi8(splat(0xC0), a); }
    static std::size_t sumBytes(Vector a) {
        const auto sums = _mm_sad_epu8(a, zero());
        // The conversion reads just the low 64 bits, so the upper sum is moved down before it is
        // added.
        return static_cast<std::size_t>(_mm_cvtsi128_si64(sums) +
                                        _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    template <int n>
    static Vector shiftIn(Vector current, Vector before) {
        return _mm_alignr_epi8(current, before, 16 - n);
    }
};

#include "utf8vector.inc"

} // namespace ssse3
} // namespace kemro::utf8::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace kemro::utf8::detail {

std::span<const VectorValidator> vectorValidators() {
    // Detection runs once, on the first call; the static result also owns the array that the
    // returned spans point into.
    static const auto available = [] {
        __builtin_cpu_init();
        std::array<VectorValidator, 2> found{};
        std::size_t count = 0;
        // AVX2 must be entered first, since countValid() takes the front entry as the fastest.
        if (__builtin_cpu_supports("avx2")) {
            found[count++] = {"AVX2", avx2::countValid};
        }
        if (__builtin_cpu_supports("ssse3")) {
            found[count++] = {"SSSE3", ssse3::countValid};
        }
        // The count goes along because the array may be partly filled: with SSSE3 alone it is 1,
        // and with neither it is 0, so the span is empty and countValid() falls back to the scalar
        // validator.
        return std::pair(found, count);
    }();
    return {available.first.data(), available.second};
}

} // namespace kemro::utf8::detail

#endif
