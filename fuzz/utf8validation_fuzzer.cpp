// The vector UTF-8 validators against the scalar one, on arbitrary bytes and their prefixes.

#include "fuzzer.h"

#include <utf8validation.h>

using namespace kemro::utf8::detail;

// Every vector validator this machine can run gives what the scalar one gives, on the input and
// on each of its last few prefixes, which end inside the vectors at every offset.
void fuzz(std::string_view input) {
    for (std::size_t cut = 0; cut <= 64 && cut <= input.size(); ++cut) {
        const auto text = input.substr(0, input.size() - cut);
        const auto expected = countValidScalar(text.data(), text.size());
        for (const auto &validator : vectorValidators()) {
            FUZZ_CHECK(validator.count(text.data(), text.size()) == expected) << validator.name;
        }
    }
}
