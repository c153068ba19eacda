// The UTF-8 validators: the scalar one and the vector ones of this processor.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace kemro::utf8::detail {

/// What a validator gives for text that is not valid UTF-8.
constexpr auto notValid = std::numeric_limits<std::size_t>::max();

/// The number of characters of `n` bytes of valid UTF-8 at `s`, or `notValid`. Reads no byte
/// outside them, keeps no state and allocates nothing.
using CountValid = std::size_t (*)(const char *s, std::size_t n) noexcept;

/// One character at a time: the fallback, and the reference the others are checked against.
std::size_t countValidScalar(const char *s, std::size_t n) noexcept;

struct VectorValidator {
    const char *name;
    CountValid count;
};

/// The vector validators that this processor can run, the fastest first.
std::span<const VectorValidator> vectorValidators();

/// Counts with the fastest validator for this processor, chosen on first use.
std::size_t countValid(std::string_view text) noexcept;

} // namespace kemro::utf8::detail
