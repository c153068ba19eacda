// The texts that the installer decodes: script sources, dates, web addresses, log bytes, and the
// alert messages that its window makes valid and wraps.
#include "fuzzer.h"

#include <kemro/platform/applescript.h>
#include <kemro/platform/dates.h>
#include <kemro/platform/text.h>
#include <kemro/platform/workspace.h>

#include "layout.h"

namespace {

/// Lays the message out in a narrow alert, in a font whose every byte is 7 pixels wide: each line
/// is well-formed UTF-8 and no more than twelve are shown.
void fuzzAlert(const std::string &message) {
    using namespace kemro::platform;
    const TextMetrics metrics{
        .width = [](std::string_view text, int) { return static_cast<int>(text.size()) * 7; },
        .lineHeight = [](int size) { return size + 4; },
    };
    const auto layout = layoutAlert({.title = "Title", .message = message}, 300, 400, metrics);
    FUZZ_CHECK(layout.messageLines.size() <= 12);
    for (const auto &[line, frame] : layout.messageLines) {
        FUZZ_CHECK(isValidUtf8(line));
    }
}

} // namespace

void fuzz(std::string_view input) {
    using namespace kemro::platform;
    if (const auto script = AppleScript::compile(input)) {
        const auto again = AppleScript::compile(administratorShellScript(script->command()));
        FUZZ_CHECK(again && again->command() == script->command());
    }
    const auto roundTrip = AppleScript::compile(administratorShellScript(input));
    FUZZ_CHECK(roundTrip && roundTrip->command() == input);
    parseIso8601(input);
    Url::parse(input);
    const auto valid = toValidUtf8(input);
    FUZZ_CHECK(isValidUtf8(valid));
    FUZZ_CHECK(!isValidUtf8(input) || valid == input);
    fuzzAlert(valid);
}
