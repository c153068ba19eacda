// Arbitrary command lines for the instance, parsed twice to the same result without changing them.

#include "fuzzer.h"

#include "instance/instanceargument.h"

#include <ostream>
#include <string>
#include <vector>

using namespace kemro;

void fuzz(std::string_view input) {
    // The input is an argument vector, its elements separated by NUL bytes.
    std::vector<std::string> words(1);
    for (const char c : input) {
        if (c == '\0') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    const auto original = words;
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::ostream discard(nullptr);
    InstanceArgument first;
    InstanceArgument second;
    first.parseOption(static_cast<int>(words.size()), argv.data(), discard, discard);
    second.parseOption(static_cast<int>(words.size()), argv.data(), discard, discard);
    FUZZ_CHECK(first == second);
    FUZZ_CHECK(words == original) << "the arguments were changed";
}
