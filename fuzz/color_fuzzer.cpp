// Arbitrary colour texts, which must read back as the colour they parsed to.

#include "fuzzer.h"

#include <kemro/utils/color.h>

using namespace kemro;

void fuzz(std::string_view input) {
    constexpr Color original(1, 2, 3, 4);
    Color color = original;
    try {
        color.setFromString(std::string(input).c_str());
    } catch (const ColorParseException &) {
        FUZZ_CHECK(color == original);
    }
    Color reparsed;
    reparsed.setFromString(color.toString().c_str());
    FUZZ_CHECK(reparsed == color) << color;
}
