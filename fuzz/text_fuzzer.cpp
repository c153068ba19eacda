// Builds a text from arbitrary segments and checks that every view of it tells the same story.

#include "fuzzer.h"

#include <kemro/core/text.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <stdexcept>
#include <string>

using namespace kemro;

// Appends segments with arbitrary format flags to a Text while a plain string collects those it
// accepts. The string is then the reference for the text's plain form, its length, its normalized
// form and its lines joined again.
void fuzz(std::string_view input) {
    FuzzedDataProvider data(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
    Text text;
    std::string accepted;
    while (data.remaining_bytes() > 0) {
        const auto format = TextFormatFlags(data.ConsumeIntegral<std::uint32_t>());
        const auto segment = data.ConsumeRandomLengthString(16);
        try {
            text.append(segment, format);
            // Reached only when append() did not throw, so a refused segment must leave the text
            // unchanged.
            accepted += segment;
        } catch (const std::invalid_argument &) {
            FUZZ_CHECK(text.toString() == accepted);
        }
    }
    FUZZ_CHECK(text.toString() == accepted && text.textLength() == accepted.size());
    FUZZ_CHECK(text.normalize().toString() == accepted);
    FUZZ_CHECK(text.normalize().toStringForCommit() == text.toStringForCommit());

    std::string joined;
    for (const auto &line : text.splitByLine()) {
        joined += line.toString() + "\n";
    }
    // The loop ends every line with a newline, the last one too: "a\nb" is joined as "a\nb\n"
    // before this.
    joined.pop_back();
    FUZZ_CHECK(joined == accepted);
}
