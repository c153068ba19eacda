// The shell command that makes a fresh private log and runs the install script into it.

#include "installcommand.h"

namespace kemro::installer {
namespace {

/// How often the log is tried afresh when another user keeps putting something at its name.
constexpr int freshLogTries = 5;

/// Clears the name. What root cannot remove is a directory: it moves, with its content as it was,
/// into a fresh directory beside the name, which no one else can replace and its owner can still
/// enter. A plain rename into a directory is what every system's mv does; the fresh directory
/// goes again when nothing moved into it.
std::string clearName(const std::string &log) {
    return "{ rm -f -- " + log + " || { aside=$(mktemp -d -- " + log +
           ".XXXXXX) && { chmod 755 \"$aside\" && mv -- " + log +
           " \"$aside\"/ || { rmdir -- \"$aside\"; false; }; }; }; }";
}

/// One try, with the private file `$made` beside the name: links it there once the name is
/// cleared. A link never follows what another user may put in the gap, where noclobber would open
/// a link to a device or a pipe; a directory put there takes the link inside it, which the check
/// after sees. Then makes sure that the name is the plain file just made: in a sticky directory no
/// one else can replace that one afterwards.
std::string tryFreshLog(const std::string &log) {
    return "{ " + clearName(log) + " 2>/dev/null && ln -n -- \"$made\" " + log +
           " 2>/dev/null; linked=$?; rm -f -- \"$made\"; [ $linked = 0 ] && [ -f " + log +
           " ] && [ ! -h " + log + " ] && [ -O " + log + " ]; }";
}

/// Tries a bounded number of times, since another user may put something at the name again
/// between its clearing and the link. Each try makes its own file, so that a link left inside
/// someone's directory never names the log; a file that cannot be made ends the tries at once,
/// with the reason.
std::string freshLog(const std::string &log) {
    return "no_fresh_log() { printf \"The log file '%s' cannot be made afresh.\\n\" " + log +
           " >&2; exit 1; }; tries=0; until { made=$(umask 077 && mktemp -- " + log +
           ".XXXXXX) || no_fresh_log; } && " + tryFreshLog(log) +
           "; do tries=$((tries + 1)); [ $tries -lt " + std::to_string(freshLogTries) +
           " ] || no_fresh_log; done";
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
    // The log is opened before it is handed to its owner, who could otherwise swap it. The
    // script takes the shell's place, so that its own ending, a signal too, is the command's.
    return freshLog(quotedLog) + "; { chown -h -- " + std::to_string(owner) + " " + quotedLog +
           " && exec " + shellQuote(script) + " " + shellQuote(user) + " " + shellQuote(resources) +
           "; } 2>" + quotedLog;
}

} // namespace kemro::installer
