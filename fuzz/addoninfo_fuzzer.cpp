// Arbitrary addon description files, whose dependency lists must agree with and without versions.

#include "fuzzer.h"

#include <kemro/core/addoninfo.h>
#include <kemro/testing/initext.h>

#include <cstddef>
#include <vector>

using namespace kemro;

namespace {

/// The plain names and the names with versions must be one list.
bool sameNames(const std::vector<std::string> &names, const AddonInfo::DependencyList &versions) {
    if (names.size() != versions.size()) {
        return false;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != std::get<0>(versions[i]) || names[i].empty()) {
            return false;
        }
    }
    return true;
}

} // namespace

void fuzz(std::string_view input) {
    const auto config = test::fromIni(input);
    AddonInfo info("fuzz");
    info.load(config);
    FUZZ_CHECK(info.isValid() == (!info.type().empty() && !info.library().empty()));
    FUZZ_CHECK(sameNames(info.dependencies(), info.dependenciesWithVersion()));
    FUZZ_CHECK(sameNames(info.optionalDependencies(), info.optionalDependenciesWithVersion()));
    FUZZ_CHECK(static_cast<int>(info.category()) >= 0 && static_cast<int>(info.category()) <= 4);
    FUZZ_CHECK(static_cast<int>(info.uiType()) >= 0 && static_cast<int>(info.uiType()) <= 1);

    // Reading the same description again gives the same lists, not longer ones.
    const auto count = info.dependencies().size();
    info.load(config);
    FUZZ_CHECK(info.dependencies().size() == count);
}
