// Opening a web address with the desktop's handler, passed as one argument.

#include <kemro/platform/workspace.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace kemro::platform {
namespace {

// Puts a fake xdg-open first in PATH that records its argument count and arguments, each followed
// by "|". An address full of shell characters must arrive whole, as "1|address|".
TEST(Url, OpensWithTheHandlerAsOneArgument) {
    test::TempDir dir;
    const auto record = dir / "opened";
    const auto handler =
        dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record + "'\n");
    chmod(handler.c_str(), 0755);
    test::ScopedEnvironment environment{{"PATH", dir / "bin"}};
    ASSERT_TRUE(openUrl(*Url::parse("https://x/$(touch;y)&z")));
    // The handler runs on its own after `openUrl` returns, so its record is awaited for about five
    // seconds at most.
    for (int i = 0; i < 500 && test::readFile(record).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(test::readFile(record), "1|https://x/$(touch;y)&z|");
    setenv("PATH", (dir / "none").c_str(), 1);
    EXPECT_FALSE(openUrl(*Url::parse("https://x")));
}

} // namespace
} // namespace kemro::platform
