#include "installcommand.h"

#include <kemro/platform/applescript.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kemro::installer {
namespace {

TEST(InstallCommand, QuotesEveryValueAsOneWord) {
    EXPECT_EQ(installCommand("/a b/install.sh", "o'neil", "/r", "/tmp/l", 1000),
              R"({ rm -f -- '/tmp/l' && (umask 077 && set -C && : >'/tmp/l') && )"
              R"([ -f '/tmp/l' ] && [ ! -h '/tmp/l' ] && [ -O '/tmp/l' ]; } || )"
              R"({ printf '%s\n' 'The log file ''/tmp/l'' cannot be made afresh.' >&2; exit 1; }; )"
              R"({ chown -h -- 1000 '/tmp/l' && '/a b/install.sh' 'o'\''neil' '/r'; } 2>'/tmp/l')");

    // Through the script runner, as the installer runs it.
    test::TempDir dir;
    const auto script = dir.write("install.sh", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\"\n"
                                                "printf 'to the log' >&2\n");
    chmod(script.c_str(), 0755);
    const std::string users[] = {
        "plain", "o'neil", "a b", "back\\slash\\", "new\nline", "$HOME `id` \"q\" ''", "-n"};
    for (const auto &user : users) {
        const auto command = installCommand(script, user, dir.path(), dir / "log", geteuid()) +
                             " >" + shellQuote(dir / "out");
        const auto compiled =
            platform::AppleScript::compile(platform::administratorShellScript(command));
        ASSERT_TRUE(compiled) << user;
        EXPECT_EQ(compiled->execute({}), std::nullopt) << user;
        EXPECT_EQ(dir.read("out"), "2|" + user + "|" + dir.path() + "|") << user;
        EXPECT_EQ(dir.read("log"), "to the log");
    }
}

} // namespace
} // namespace kemro::installer
