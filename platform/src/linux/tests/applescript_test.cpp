// Shell scripts: escaping, failures, and a dismissed or refused prompt told from a script's status.

#include <kemro/platform/applescript.h>

#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace kemro::platform {
namespace {

// Drives shell scripts through the whole path: `administratorShellScript` wraps a command in
// source text, `AppleScript::compile` turns that text back into a command, and `execute` runs it,
// giving nothing on success or a message and a number on failure. Small scripts written to a
// temporary directory stand in for the authorisation helper, so no real prompt appears. The same
// statuses, 126 and 127, are produced once by the helper and once by the command, and must be
// reported differently.
ErrorDictionary error(std::string message, std::int64_t number) {
    return {{std::string(errorBriefMessageKey), std::move(message)},
            {std::string(errorNumberKey), number}};
}

// Each case gives the source, the command expected from it, or none where compiling must fail, and
// whether it asks for privileges. Inside the literal only `\"` and `\\` are accepted as escapes
// here: `\n`, a lone backslash at the end and a missing closing quote are all refused.
TEST(AppleScript, CompilesOnlyShellScripts) {
    const std::tuple<std::string_view, std::optional<std::string>, bool> cases[] = {
        {R"(do shell script "echo a")", "echo a", false},
        {R"(do shell script "a \"b\" \\c" with administrator privileges)", R"(a "b" \c)", true},
        {R"(do shell script "")", "", false},
        {R"(do shell script "a" with)", std::nullopt, false},
        {R"(do shell script "a"")", std::nullopt, false},
        {R"(do shell script "a\n")", std::nullopt, false},
        {R"(do shell script "a\)", std::nullopt, false},
        {R"(do shell script "a)", std::nullopt, false},
        {R"(display dialog "a")", std::nullopt, false},
    };
    for (const auto &[source, command, privileged] : cases) {
        const auto script = AppleScript::compile(source);
        // Stops the test on a mismatch, so `*command` below is read only when it holds a value.
        ASSERT_EQ(script.has_value(), command.has_value()) << source;
        if (script) {
            EXPECT_EQ(script->command(), *command) << source;
            EXPECT_EQ(script->withAdministratorPrivileges(), privileged) << source;
        }
    }
}

TEST(AppleScript, EscapesAnyCommandForItsLiteral) {
    // Newlines and tabs go into the literal as they are, and quotes and backslashes must come back
    // unchanged after one round of escaping and parsing.
    for (const std::string command : {"plain", "\"q\" \\ \\\"", "'\n$`x`\t", "\\"}) {
        const auto script = AppleScript::compile(administratorShellScript(command));
        ASSERT_TRUE(script) << command;
        EXPECT_EQ(script->command(), command);
        EXPECT_TRUE(script->withAdministratorPrivileges());
    }
}

class ShellScripts : public testing::Test {
protected:
    /// A helper that runs what it is given, as pkexec does once authorised.
    Elevation passThrough() {
        // With `exec` the command replaces the helper's shell, so its own exit status or fatal
        // signal is what the caller sees.
        const auto path = dir.write("pass", "#!/bin/sh\nexec \"$@\"\n");
        chmod(path.c_str(), 0755);
        return {{path}};
    }

    /// An authorisation helper that exits with `status` without running anything.
    Elevation helperExiting(int status) {
        const auto path = dir.write("helper" + std::to_string(status),
                                    "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        chmod(path.c_str(), 0755);
        return {{path}};
    }

    // Dereferences the compiled script unchecked, so it relies on `administratorShellScript`
    // producing source that compiles.
    std::optional<ErrorDictionary> run(const std::string &command, const Elevation &elevation) {
        return AppleScript::compile(administratorShellScript(command))->execute(elevation);
    }

    test::TempDir dir;
};

TEST_F(ShellScripts, ReportSuccessAndFailure) {
    EXPECT_EQ(run("exit 0", {}), std::nullopt);
    EXPECT_EQ(run("exit 3", {}), error("The command exited with status 3.", 3));
    // What the command wrote to standard error becomes the message, without the last newline;
    // standard output stays out of it.
    EXPECT_EQ(run("echo out; echo first >&2; echo last >&2; exit 1", {}), error("first\nlast", 1));
    // A signal is reported as a negative number, which no exit status can be.
    EXPECT_EQ(run("kill -9 $$", {}), error("The command was killed by signal 9.", -9));
}

TEST_F(ShellScripts, TellCancellationFromRefusal) {
    const auto marker = dir / "ran";
    EXPECT_EQ(run("touch '" + marker + "'", helperExiting(126)),
              error("User canceled.", userCanceledErrorNumber));
    EXPECT_EQ(run("true", helperExiting(127)),
              error("Not authorised to run the command with administrator rights.", 127));
    EXPECT_EQ(test::readFile(marker), "");
    // A helper that cannot be started gives -1, apart from the 127 of a refusal. Only the number
    // is compared.
    EXPECT_EQ(run("true", {{dir / "no-such-helper"}}).value().at(std::string(errorNumberKey)),
              ErrorValue(std::int64_t{-1}));

    EXPECT_EQ(run("touch '" + marker + "'", passThrough()), std::nullopt);
    struct stat status {};
    EXPECT_EQ(stat(marker.c_str(), &status), 0);
}

TEST_F(ShellScripts, ReportTheCommandsOwnHelperStatusesAsFailures) {
    // Never made executable, so the shell that tries to run it exits with 126.
    const auto script = dir.write("not-executable.sh", "#!/bin/sh\n");
    // The helper does start these commands, so 126 and 127 are plain failures of the command.
    // Sending the shell's complaint to /dev/null leaves no error output, which brings out the
    // general message.
    const std::pair<std::string, std::optional<ErrorDictionary>> cases[] = {
        {"exit 126", error("The command exited with status 126.", 126)},
        {"echo no >&2; exit 127", error("no", 127)},
        {"'" + script + "' 2>/dev/null", error("The command exited with status 126.", 126)},
        {"no-such-command-here 2>/dev/null", error("The command exited with status 127.", 127)},
        {"echo out; exit 0", std::nullopt},
        {"kill -9 $$", error("The command was killed by signal 9.", -9)},
    };
    for (const auto &[command, expected] : cases) {
        EXPECT_EQ(run(command, passThrough()), expected) << command;
    }
}

TEST_F(ShellScripts, WithoutPrivilegesNeedNoHelper) {
    const auto script = AppleScript::compile(R"(do shell script "exit 0")");
    // This helper would end in 126 if it were used, so success shows that an unprivileged script
    // ignores it.
    EXPECT_EQ(script->execute(helperExiting(126)), std::nullopt);
}

} // namespace
} // namespace kemro::platform
