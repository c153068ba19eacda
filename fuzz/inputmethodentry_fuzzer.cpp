// Feeds arbitrary description files to the input method description reader.

#include "fuzzer.h"

#include "inputmethodinfo.h"

#include <kemro/testing/initext.h>

using namespace kemro;

void fuzz(std::string_view input) {
    const auto entry = entryFromDescription("im", test::fromIni(input));
    if (!entry) {
        return;
    }
    // A native name is only ever a translation that differs from the display text.
    FUZZ_CHECK(entry->uniqueName() == "im");
    FUZZ_CHECK(entry->nativeName().empty() ||
               (entry->languageCode() != "*" && !entry->languageCode().empty()));
}
