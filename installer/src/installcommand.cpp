#include "installcommand.h"

namespace kemro::installer {
namespace {

/// Makes a private file beside the name and links it there once the name is removed: a link
/// never follows what another user may put in the gap, where noclobber would open a link to a
/// device or a pipe. Then makes sure that the name is the plain file just made: in a sticky
/// directory no one else can replace that one afterwards.
std::string freshLog(const std::string &log) {
    return "{ made=$(umask 077 && mktemp -- " + log + ".XXXXXX) && rm -f -- " + log +
           " && ln -n -- \"$made\" " + log +
           "; linked=$?; rm -f -- \"$made\"; [ $linked = 0 ] && [ -f " + log + " ] && [ ! -h " +
           log + " ] && [ -O " + log + " ]; } || { printf '%s\\n' 'The log file '" + log +
           "' cannot be made afresh.' >&2; exit 1; }";
}

} // namespace

std::string shellQuote(std::string_view value) {
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string installCommand(std::string_view script, std::string_view user,
                           std::string_view resources, std::string_view log, uid_t owner) {
    const auto quotedLog = shellQuote(log);
    // The log is opened before it is handed to its owner, who could otherwise swap it.
    return freshLog(quotedLog) + "; { chown -h -- " + std::to_string(owner) + " " + quotedLog +
           " && " + shellQuote(script) + " " + shellQuote(user) + " " + shellQuote(resources) +
           "; } 2>" + quotedLog;
}

} // namespace kemro::installer
