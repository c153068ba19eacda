// The texts that the installer decodes: script sources, dates, web addresses and log bytes.
#include "fuzzer.h"

#include <kemro/platform/applescript.h>
#include <kemro/platform/dates.h>
#include <kemro/platform/text.h>
#include <kemro/platform/workspace.h>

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
    isValidUtf8(input);
}
