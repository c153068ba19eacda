// Arbitrary key texts, whose parsing, normalising and printing must agree.

#include "fuzzer.h"

#include <kemro/utils/key.h>

using namespace kemro;

void fuzz(std::string_view input) {
    const Key key(input);
    const auto text = key.toString();
    if (text.empty()) {
        // Only no key at all, or a raw control character, has no text.
        FUZZ_CHECK(key.code() == 0 && (key.sym() < 0x20 || key.sym() == 0x7F)) << key;
    } else {
        const auto sym = key.sym() == KemroKey_ISO_Left_Tab ? KemroKey_Tab : key.sym();
        FUZZ_CHECK(Key(text) == Key(sym, key.states(), key.code())) << key;
    }
    FUZZ_CHECK(key.normalize().normalize() == key.normalize()) << key;
    Key::keyListToString(Key::keyListFromString(input), KeyStringFormat::Translated);
}
