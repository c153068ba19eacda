// The shell command that makes a fresh private log and runs the install script into it.

#include "installcommand.h"

namespace kemro::installer {
namespace {

/// Clears the name. What root cannot remove is a directory: it moves, with its content as it was,
/// into a fresh directory beside the name, which no one else can replace and its owner can still
/// enter. A plain rename into a directory is what every system's mv does.
std::string clearName(const std::string &log) {
    return "{ rm -f -- " + log + " 2>/dev/null || { aside=$(mktemp -d -- " + log +
           ".XXXXXX) && { chmod 755 \"$aside\" && mv -- " + log +
           " \"$aside\"/ || { rmdir -- \"$aside\"; false; }; }; }; }";
}

/// Makes a private file beside the name and links it there once the name is cleared: a link
/// never follows what another user may put in the gap, where noclobber would open a link to a
/// device or a pipe. Then makes sure that the name is the plain file just made: in a sticky
/// directory no one else can replace that one afterwards.
std::string freshLog(const std::string &log) {
    return "{ made=$(umask 077 && mktemp -- " + log + ".XXXXXX) && " + clearName(log) +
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
