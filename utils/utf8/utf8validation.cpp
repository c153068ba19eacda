// The scalar UTF-8 validator, the bulk count, and the vector validator that this processor runs.

#include "utf8validation.h"

#include "utf8sequence.h"

#include <cstdint>
#include <cstring>

namespace kemro::utf8::detail {
namespace {

template <std::size_t length>
bool startsValidSequence(const char *s, std::size_t available) {
    return available >= length && endOfContinuations(s, length) == length &&
           isValidEncoding(decode(s, length), length);
}

/// The length of the valid multi-byte character at `s`, or 0. Bulk validation needs no error
/// details, and a fixed length per branch lets the compiler unroll the checks.
std::size_t validMultiByteLength(const char *s, std::size_t available) {
    switch (announcedLength(*s)) {
    case 2:
        return startsValidSequence<2>(s, available) ? 2 : 0;
    case 3:
        return startsValidSequence<3>(s, available) ? 3 : 0;
    case 4:
        return startsValidSequence<4>(s, available) ? 4 : 0;
    default:
        return 0;
    }
}

/// Skips ASCII bytes, a machine word at a time while it can.
const char *skipAscii(const char *s, const char *end) {
    constexpr std::uint64_t highBits = 0x8080808080808080;
    std::uint64_t word = 0;
    while (static_cast<std::size_t>(end - s) >= sizeof(word)) {
        std::memcpy(&word, s, sizeof(word));
        if ((word & highBits) != 0) {
            break;
        }
        s += sizeof(word);
    }
    while (s != end && isAscii(*s)) {
        ++s;
    }
    return s;
}

CountValid chooseValidator() {
    const auto available = vectorValidators();
    return available.empty() ? countValidScalar : available.front().count;
}

/// Below this the set-up of a vector pass costs more than it saves.
constexpr std::size_t shortText = 16;

} // namespace

std::size_t countValidScalar(const char *s, std::size_t n) noexcept {
    const char *const end = s + n;
    std::size_t continuationBytes = 0;
    while (s != end) {
        if (isAscii(*s)) {
            s = skipAscii(s, end);
            continue;
        }
        const auto length = validMultiByteLength(s, end - s);
        if (length == 0) {
            return notValid;
        }
        s += length;
        continuationBytes += length - 1;
    }
    return n - continuationBytes;
}

std::size_t countValid(std::string_view text) noexcept {
    if (text.size() < shortText) {
        return countValidScalar(text.data(), text.size());
    }
    static const CountValid chosen = chooseValidator();
    return chosen(text.data(), text.size());
}

#if !defined(__x86_64__) && !defined(__aarch64__)
std::span<const VectorValidator> vectorValidators() { return {}; }
#endif

} // namespace kemro::utf8::detail
