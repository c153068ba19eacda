// The install command: every value quoted as one word, and the removed log's place never opened.

#include "installcommand.h"

#include <kemro/platform/applescript.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemro::installer {
namespace {

// The literal pins the whole command, so a change to any step shows here. The user o'neil becomes
// 'o'\''neil': the quote is closed, an escaped quote added and the quoting opened again. `tries`
// grows by one after each failed round, so the fifth failure ends in `no_fresh_log` with status 1.
TEST(InstallCommand, QuotesEveryValueAsOneWord) {
    EXPECT_EQ(
        installCommand("/a b/install.sh", "o'neil", "/r", "/tmp/l", 1000),
        R"(no_fresh_log() { printf "The log file '%s' cannot be made afresh.\n" '/tmp/l' >&2; )"
        R"(exit 1; }; tries=0; )"
        R"(until { made=$(umask 077 && mktemp -- '/tmp/l'.XXXXXX) || no_fresh_log; } && )"
        R"({ { rm -f -- '/tmp/l' || )"
        R"({ aside=$(mktemp -d -- '/tmp/l'.XXXXXX) && { chmod 755 "$aside" && )"
        R"(mv -- '/tmp/l' "$aside"/ || { rmdir -- "$aside"; false; }; }; }; } 2>/dev/null && )"
        R"(ln -n -- "$made" '/tmp/l' 2>/dev/null; linked=$?; rm -f -- "$made"; )"
        R"([ $linked = 0 ] && [ -f '/tmp/l' ] && [ ! -h '/tmp/l' ] && [ -O '/tmp/l' ]; }; )"
        R"(do tries=$((tries + 1)); [ $tries -lt 5 ] || no_fresh_log; done; )"
        R"({ chown -h -- 1000 '/tmp/l' && exec '/a b/install.sh' 'o'\''neil' '/r'; } 2>'/tmp/l')");

    // Through the script runner, as the installer runs it.
    test::TempDir dir;
    // Prints the number of its arguments, then each one followed by a bar, so a user name split
    // into two words changes the count as well.
    const auto script = dir.write("install.sh", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\"\n"
                                                "printf 'to the log' >&2\n");
    chmod(script.c_str(), 0755);
    const std::string users[] = {
        "plain", "o'neil", "a b", "back\\slash\\", "new\nline", "$HOME `id` \"q\" ''", "-n"};
    for (const auto &user : users) {
        // The redirection to `out` lands on the last group, beside its `2>` for the log. With the
        // test's own user id, `chown` needs no privilege.
        const auto command = installCommand(script, user, dir.path(), dir / "log", geteuid()) +
                             " >" + shellQuote(dir / "out");
        const auto compiled =
            platform::AppleScript::compile(platform::administratorShellScript(command));
        ASSERT_TRUE(compiled) << user;
        EXPECT_EQ(compiled->execute({}), std::nullopt) << user;
        EXPECT_EQ(dir.read("out"), "2|" + user + "|" + dir.path() + "|") << user;
        // The rounds share one log, so from the second user on the command has an existing log to
        // replace.
        EXPECT_EQ(dir.read("log"), "to the log");
    }
}

TEST(InstallCommand, NeverOpensWhatIsPutInPlaceOfTheRemovedLog) {
    test::TempDir dir;
    const auto log = dir / "the log";
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const auto script = dir.write("install.sh", "#!/bin/sh\nprintf 'ran' >&2\n");
    chmod(script.c_str(), 0755);
    // Another user who links the name to a pipe just after it is removed: opening the pipe
    // would block the privileged shell for good, opening a device could act on it.
    const auto rm =
        dir.write("bin/rm", "#!/bin/sh\n/bin/rm \"$@\" || exit\n"
                            "for last; do :; done\n"
                            "[ \"$last\" = " +
                                shellQuote(log) + " ] && ln -s " + shellQuote(dir / "pipe") +
                                " \"$last\"\n"
                                "exit 0\n");
    // The loop in this `rm` leaves the last argument in `last`, so the link is planted only when
    // the log itself is removed, not when the `mktemp` file is.
    chmod(rm.c_str(), 0755);
    // Should the shell block on the pipe, `timeout` ends it after 10 seconds with status 124, and
    // the check for 1 below fails instead of the test hanging.
    const auto command = "PATH=" + shellQuote(dir / "bin") + ":$PATH timeout 10 /bin/sh -c " +
                         shellQuote(installCommand(script, "u", dir.path(), log, geteuid()));
    const auto error =
        platform::AppleScript::compile(platform::administratorShellScript(command))->execute({});
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<std::int64_t>(error->at(std::string(platform::errorNumberKey))), 1);
    EXPECT_EQ(std::get<std::string>(error->at(std::string(platform::errorBriefMessageKey))),
              "The log file '" + log + "' cannot be made afresh.");
    struct stat status {};
    // `lstat` looks at the link itself, where `stat` would follow it to the pipe.
    ASSERT_EQ(lstat(log.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

} // namespace
} // namespace kemro::installer
