// Arbitrary message catalogue files, whose translations must lie within the file.

#include "fuzzer.h"

#include <kemro/utils/libintl.h>
#include <kemro/utils/misc.h>

#include <cstring>

void fuzz(std::string_view input) {
    const kemro::UniqueFilePtr file(fmemopen(const_cast<char *>(input.data()), input.size(), "rb"));
    const bool loaded = libintllite::loadMessageCatalogFile("fuzz", file.get()) != 0;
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
