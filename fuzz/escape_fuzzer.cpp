// Escaping arbitrary values for storage, which must come back unchanged and fit on one line.

#include "fuzzer.h"

#include <kemro/utils/stringutils.h>

using namespace kemro::stringutils;

void fuzz(std::string_view input) {
    const auto stored = escapeForValue(input);
    // A stored value must fit on one line and be safe from trimming.
    FUZZ_CHECK(stored.find('\n') == std::string::npos);
    FUZZ_CHECK(trimView(stored) == stored);
    // Values end at their first NUL; every other byte comes back.
    FUZZ_CHECK(unescapeForValue(stored) == input.substr(0, input.find('\0')));

    if (const auto value = unescapeForValue(input)) {
        FUZZ_CHECK(unescapeForValue(escapeForValue(*value)) == value);
    }
}
