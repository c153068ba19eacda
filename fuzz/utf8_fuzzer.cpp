// Arbitrary bytes through the UTF-8 functions, checked against decoding one character at a time.

#include "fuzzer.h"

#include <kemro/utils/utf8.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kemro::utf8;

namespace {

/// Counts with the single-character decoder, as a second opinion on the bulk validator.
std::size_t countByDecoding(std::string_view text) {
    std::string encoded;
    std::size_t count = 0;
    try {
        for (const auto codePoint : MakeUTF8StringViewRange(text)) {
            encoded += UCS4ToUTF8(codePoint);
            ++count;
        }
    } catch (const std::runtime_error &) {
        return invalidLength;
    }
    // Encoding the code points again must give the same bytes, so a decoder that takes an overlong
    // form is caught here.
    FUZZ_CHECK(encoded == text);
    return count;
}

} // namespace

void fuzz(std::string_view input) {
    const auto beforeNul = input.substr(0, input.find('\0'));
    const auto count = countByDecoding(beforeNul);
    const bool valid = count != invalidLength;
    FUZZ_CHECK(kemro_utf8_strnlen_validated(input.data(), input.size()) == count);
    // The counter that does not validate has to agree only when the text is valid.
    FUZZ_CHECK(kemro_utf8_strnlen(input.data(), input.size()) == count || !valid);
    kemro_utf8_get_char_validated(input.data(), static_cast<int>(input.size()), nullptr);

    // The functions below stop at a NUL, which the input may lack, so they get a terminated copy.
    const std::string terminated(beforeNul);
    const char *text = terminated.c_str();
    FUZZ_CHECK(kemro_utf8_check_string(text) == valid);
    FUZZ_CHECK(kemro_utf8_get_nth_char(text, kemro_utf8_strlen(text)) == text + terminated.size());

    // Half the size forces a cut, which must not split a character: "a€" has 4 bytes, so 2 fit,
    // and the copy may not keep the first byte of "€".
    std::vector<char> copy(terminated.size() / 2);
    kemro_utf8_strncpy(copy.data(), text, copy.size());
    FUZZ_CHECK(kemro_utf8_strnlen_validated(copy.data(), copy.size()) != invalidLength || !valid);
}
