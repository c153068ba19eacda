// Arbitrary version texts, each version with exactly one spelling.

#include "fuzzer.h"

#include <kemro/utils/semver.h>

using namespace kemro;

void fuzz(std::string_view input) {
    if (const auto version = SemanticVersion::parse(input)) {
        // Every version has exactly one spelling.
        FUZZ_CHECK(version->toString() == input) << *version;
        FUZZ_CHECK(SemanticVersion::parse(version->toString()) == version) << *version;
    }
}
