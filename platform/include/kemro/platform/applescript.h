// AppleScript, which runs shell scripts with administrator rights, and the Elevation for them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kemro::platform {

/// What a failed script reports, by key.
using ErrorValue = std::variant<std::string, std::int64_t>;
using ErrorDictionary = std::map<std::string, ErrorValue, std::less<>>;

inline constexpr std::string_view errorBriefMessageKey = "NSAppleScriptErrorBriefMessage";
inline constexpr std::string_view errorNumberKey = "NSAppleScriptErrorNumber";
/// The error number of a dismissed authorisation prompt.
inline constexpr std::int64_t userCanceledErrorNumber = -128;

/// How a command run with administrator privileges gets them. `system()` asks the user to
/// authorise it as the system does. Tests choose either the current user (no helper) or a program
/// of their own in front of the command that stands in for the system's prompt: given the
/// command's words, it runs them once authorised, or exits with status 126 for a dismissed prompt
/// and 127 for a refused authorisation.
struct Elevation {
    std::vector<std::string> helper;
    bool bySystem = false;

    static Elevation system() { return {{}, true}; }
};

/// A compiled script. The installer writes only `do shell script "<command>"`, optionally
/// followed by `with administrator privileges`, whose string literal takes `\\` and `\"` as
/// escapes; a back end need compile no other form.
class AppleScript {
public:
    static std::optional<AppleScript> compile(std::string_view source);

    const std::string &command() const { return command_; }
    bool withAdministratorPrivileges() const { return privileged_; }

    /// Runs the command with "/bin/sh -c". None on success; otherwise the error, whose brief
    /// message is the shell's own error output when it wrote any.
    std::optional<ErrorDictionary> execute(const Elevation &elevation = Elevation::system()) const;

private:
    AppleScript(std::string command, bool privileged)
        : command_(std::move(command)), privileged_(privileged) {}

    std::string command_;
    bool privileged_;
};

/// The source that runs `command` with administrator privileges, with the command escaped as a
/// string literal.
std::string administratorShellScript(std::string_view command);

} // namespace kemro::platform
