#include "fuzzer.h"

#include <kemro/utils/libintl.h>

#include <cstring>

void fuzz(std::string_view input) {
    const bool loaded = libintllite::loadMessageCatalogFile("fuzz", streamOf(input).get()) != 0;
    for (const char *message : {"", "a", "one", "menu\x04two", "\xFF"}) {
        const char *translation = libintllite::dgettext("fuzz", message);
        if (translation != message) {
            // A translation is a string of the file, together with its terminator.
            FUZZ_CHECK(loaded);
            FUZZ_CHECK(input.find({translation, std::strlen(translation) + 1}) != input.npos);
        }
    }
    libintllite::closeAllLoadedMessageCatalogs();
}
