// The registry file and a bundle's description, as any process or bundle may have left them.
#include "fuzzer.h"

#include "registryformat.h"

#include <string>

void fuzz(std::string_view input) {
    using namespace kemro::platform;
    // Saving what was read gives back the text, with a final newline.
    const auto file = parseRegistry(input);
    const auto saved = formatRegistry(file);
    FUZZ_CHECK(saved == std::string(input) + (input.empty() || input.ends_with('\n') ? "" : "\n"));
    FUZZ_CHECK(parseRegistry(saved) == file);
    if (const auto manifest = parseManifest(input)) {
        const RegistryFile added{sourcesOf(*manifest), {}};
        FUZZ_CHECK(parseRegistry(formatRegistry(added)) == added);
    }
}
