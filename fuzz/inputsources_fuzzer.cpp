// The registry file and a bundle's description, as any process or bundle may have left them.
#include "fuzzer.h"

#include "registryformat.h"

void fuzz(std::string_view input) {
    using namespace kemro::platform;
    const auto sources = parseRegistry(input);
    FUZZ_CHECK(parseRegistry(formatRegistry(sources)) == sources);
    if (const auto manifest = parseManifest(input)) {
        const auto added = sourcesOf(*manifest);
        FUZZ_CHECK(parseRegistry(formatRegistry(added)) == added);
    }
}
