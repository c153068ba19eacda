// The names of the entries beside a saved file, which a save reads to find the temporary files
// that dead savers left: only the exact name a saver makes is taken for one.
#include "fuzzer.h"

#include <kemro/internal/atomicsave.h>

void fuzz(std::string_view input) {
    using namespace kemro::atomicsave;
    using namespace kemro::atomicsave::detail;
    // The first line names the file saved, the rest is an entry beside it.
    const auto split = std::min(input.find('\n'), input.size());
    const auto name = input.substr(0, split);
    const auto entry = input.substr(std::min(split + 1, input.size()));
    for (const std::size_t limit : {std::size_t{16}, defaultNameLimit}) {
        if (const auto pid = saverOf(entry, name, limit)) {
            FUZZ_CHECK(*pid > 0);
            FUZZ_CHECK(entry.starts_with('.') && entry.find(tempTag) != entry.npos);
        }
        const auto made = tempName(name, 4242, 7, limit);
        FUZZ_CHECK(saverOf(made, name, limit) == 4242);
    }
}
