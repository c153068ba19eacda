// Arbitrary configuration files, which must load without leaving a value that its option refuses.

#include "fuzzer.h"

#include <kemro/testing/initext.h>
#include <kemro/testing/sampleconfig.h>

using namespace kemro;

void fuzz(std::string_view input) {
    // Whatever the file holds, a load neither throws nor leaves a value that its option refuses.
    test::SampleConfig config;
    for (const bool partial : {true, false}) {
        config.load(test::fromIni(input), partial);
        FUZZ_CHECK(config.period.setValue(*config.period) &&
                   config.hotkeys.setValue(*config.hotkeys));
    }
    RawConfig saved;
    config.save(saved);
    FUZZ_CHECK(test::toIni(saved));
}
