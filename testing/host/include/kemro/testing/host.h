// The addons of the test host kemro5-host: a front end with one input context that a script
// drives, and a user interface that prints what it would draw. Both write their lines to one
// stream, in the order in which the client and the user would see them:
//
//     commit TEXT              the client received committed text
//     preedit CURSOR TEXT      the client preedit changed; "preedit 0" when it was cleared
//     forward press KEY        a key came back to the client unhandled (or "forward release KEY")
//     im NAME                  the context's input method, at start and after every change
//     ui panel [...]...        the user interface redraws the input panel; each non-empty part as
//                              "[aux-up: T]", "[preedit: T]", "[aux-down: T]", "[candidates: 1.a
//                              2.b]", then "[highlighted: 1.a]" when the list highlights one and
//                              "[page: 1/2]" when it has pages; "ui panel" alone when the panel
//                              is empty
//
// Script commands, one a line: a key as `kemro::Key` parses it is pressed and released;
// "press KEY", "release KEY", "focus-in", "focus-out", "reset", "switch NAME", "wait MS". Blank
// lines and lines beginning with "#" are skipped; a line that does not parse gets one line on the
// error stream, and so does a "switch" that fails, saying why. The panel that a line changed is
// printed before the next line runs.
#pragma once

#include <kemro/core/addonloader.h>

#include <iosfwd>
#include <memory>
#include <string>

namespace kemro {
class Instance;
} // namespace kemro

namespace kemro::test {

/// The host's addons, by their unique names, writing to `out` and complaining on `err`.
class HostAddons {
public:
    /// The unique names of the front end and the user interface.
    static constexpr const char *frontendName = "hostfrontend";
    static constexpr const char *uiName = "hostui";

    HostAddons(std::ostream &out, std::ostream &err);
    ~HostAddons();

    HostAddons(const HostAddons &) = delete;
    HostAddons &operator=(const HostAddons &) = delete;

    /// The front end, the user interface and the test engine "testim".
    StaticAddonTable &table();

private:
    struct Factories;
    std::unique_ptr<Factories> factories_;
    StaticAddonTable table_;
};

/// Hands a script line to the host's front end of `instance`; on the event-loop thread only.
/// Lines wait until the front end has focused its context, and are run in order.
void runScriptLine(Instance &instance, const std::string &line);
/// No more lines come: once the earlier ones ran, the instance exits.
void endScript(Instance &instance);

} // namespace kemro::test
