// Runs a shell command through pkexec or a helper, telling a dismissed or refused prompt apart.

#include <kemro/platform/applescript.h>
#include <kemro/platform/files.h>

#include "environment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

extern char **environ;

namespace kemro::platform {
namespace {

// Exit statuses of an authorisation helper such as pkexec. The command may exit with them too.
constexpr int helperDismissed = 126;
constexpr int helperRefused = 127;

// What the shell writes on its standard output once the helper has let it run, before it runs
// the command with standard output on /dev/null: a helper that never ran it cannot write it.
constexpr std::string_view startedMarker = "kemro5-command-started";

ErrorDictionary error(std::string message, std::int64_t number) {
    return {{std::string(errorBriefMessageKey), std::move(message)},
            {std::string(errorNumberKey), number}};
}

/// Everything the descriptor yields until its end, closing it.
std::string readAll(int fd) {
    std::string text;
    // What came before a failed read is still the script's output.
    readToEnd(fd, text);
    close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

/// The child's argument vector: the shell and the command, or, with a helper, the helper's
/// words and a shell that reports having started before it runs the command.
std::vector<std::string> commandLine(const std::vector<std::string> &helper,
                                     const std::string &command) {
    if (helper.empty()) {
        return {"/bin/sh", "-c", command};
    }
    auto words = helper;
    words.insert(words.end(),
                 {"/bin/sh", "-c",
                  "printf " + std::string(startedMarker) + "; exec /bin/sh -c \"$1\" >/dev/null",
                  "sh", command});
    return words;
}

struct Outcome {
    int status = 0;
    std::string errorOutput;
    std::string output;
};

/// Runs the words with standard input on /dev/null and standard error captured; standard
/// output is captured too when `captureOutput`, else on /dev/null.
std::optional<Outcome> run(std::vector<std::string> words, bool captureOutput) {
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::array<int, 2> errorPipe{};
    std::array<int, 2> outputPipe{-1, -1};
    if (pipe2(errorPipe.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    if (captureOutput && pipe2(outputPipe.data(), O_CLOEXEC) != 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorPipe[1]);
    if (captureOutput) {
        close(outputPipe[1]);
    }
    if (spawned != 0) {
        close(errorPipe[0]);
        if (captureOutput) {
            close(outputPipe[0]);
        }
        errno = spawned;
        return std::nullopt;
    }
    Outcome outcome;
    outcome.errorOutput = readAll(errorPipe[0]);
    // The marker is written before the command runs, with its output elsewhere, so it fits
    // in the pipe while the error output is read.
    if (captureOutput) {
        outcome.output = readAll(outputPipe[0]);
    }
    while (waitpid(child, &outcome.status, 0) == -1 && errno == EINTR) {
    }
    return outcome;
}

/// The system's way is pkexec, which asks for a password, except under CI or when the process
/// already runs as root: then the command runs as the current user.
std::vector<std::string> helperOf(const Elevation &elevation) {
    if (!elevation.bySystem) {
        return elevation.helper;
    }
    if (environment("CI") || geteuid() == 0) {
        return {};
    }
    return {"pkexec"};
}

} // namespace

std::optional<ErrorDictionary> AppleScript::execute(const Elevation &elevation) const {
    const auto helper = privileged_ ? helperOf(elevation) : std::vector<std::string>{};
    const bool helped = !helper.empty();
    const auto outcome = run(commandLine(helper, command_), helped);
    if (!outcome) {
        return error(std::string("The command could not be started: ") + std::strerror(errno), -1);
    }
    if (WIFSIGNALED(outcome->status)) {
        const int signal = WTERMSIG(outcome->status);
        return error("The command was killed by signal " + std::to_string(signal) + ".", -signal);
    }
    const int status = WEXITSTATUS(outcome->status);
    if (status == 0) {
        return std::nullopt;
    }
    const bool helperOwnStatus = helped && outcome->output.find(startedMarker) == std::string::npos;
    if (helperOwnStatus && status == helperDismissed) {
        return error("User canceled.", userCanceledErrorNumber);
    }
    if (helperOwnStatus && status == helperRefused) {
        return error("Not authorised to run the command with administrator rights.", status);
    }
    if (!outcome->errorOutput.empty()) {
        return error(outcome->errorOutput, status);
    }
    return error("The command exited with status " + std::to_string(status) + ".", status);
}

} // namespace kemro::platform
