// Detached processes, process names, and the sandbox override.

#include <kemro/utils/misc.h>

#include <kemro/testing/descriptors.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/fs.h>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace kemro {
namespace {

/// Starts a shell script and returns the first line that it prints.
std::string firstLineOf(const std::string &script, const std::string &workingDirectory) {
    auto pipe = test::makePipe();
    // The argument after the script becomes $0 in the shell, so the script redirects both its
    // outputs to the inherited descriptor of that number.
    startProcess({"sh", "-c", "exec >/dev/fd/$0 2>&1; " + script, std::to_string(pipe.writer.fd())},
                 workingDirectory);
    // While this end stays open the pipe never reports its end, and getline would hang if the
    // script printed nothing.
    pipe.writer.reset();

    UniqueCPtr<char> line;
    std::size_t capacity = 0;
    const auto length = getline(line, &capacity, fs::openFD(pipe.reader, "r").get());
    // getline counts the newline, which is cut off here, and returns -1 at the end of input.
    return length > 0 ? std::string(line.get(), length - 1) : "";
}

TEST(StartProcess, LeavesTheProgramRunningInItsOwnSessionWithNoChildToReap) {
    // exec keeps the process id, so the number printed by the shell is that of the sleeping
    // program.
    const pid_t program = std::stoi(firstLineOf("echo $$; exec sleep 30", ""));
    const pid_t session = getsid(program);
    EXPECT_NE(session, -1);
    EXPECT_NE(session, getsid(0));
    // ECHILD means that the caller has no children at all: the program belongs to another parent
    // and cannot become a zombie here.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    kill(program, SIGKILL);
}

TEST(StartProcess, EntersTheWorkingDirectoryIfItCan) {
    const test::TempDir dir;
    EXPECT_EQ(firstLineOf("pwd -P", dir.path()), dir.path());
    // A missing directory does not prevent the start.
    EXPECT_EQ(firstLineOf("echo started", dir / "missing"), "started");
}

TEST(StartProcess, WarnsAboutAnEmptyCommand) {
    const test::LogCapture log;
    startProcess({});
    EXPECT_THAT(log.text(), testing::StartsWith("W"));
}

TEST(ProcessName, IsEmptyForAnUnknownProcess) {
    // The expected name is that of the test executable and has to change along with it.
    EXPECT_EQ(getProcessName(getpid()), "misc_test");
    EXPECT_EQ(getProcessName(-1), "");
}

// In child processes, because the answer is cached.
TEST(FlatpakDeathTest, OnlyTheExactOverrideValuesCount) {
    const auto exitWithAnswer = [](const char *value) {
        setenv("KEMRO_OVERRIDE_FLATPAK", value, 1);
        // The exit status carries the answer: 1 for true, 0 for false.
        std::_Exit(isInFlatpak());
    };
    for (const char *value : {"True", "true", "1"}) {
        EXPECT_EXIT(exitWithAnswer(value), testing::ExitedWithCode(true), "");
    }
    // An unrecognized value is no override, so the answer depends on whether /.flatpak-info exists
    // on this machine.
    EXPECT_EXIT(exitWithAnswer("yes"), testing::ExitedWithCode(fs::isreg("/.flatpak-info")), "");
}

} // namespace
} // namespace kemro
