#include <kemro/platform/applescript.h>
#include <kemro/platform/files.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char **environ;

namespace kemro::platform {
namespace {

// Exit statuses of an authorisation helper such as pkexec.
constexpr int helperDismissed = 126;
constexpr int helperRefused = 127;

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

/// The child's argument vector: the helper's words, then the shell and the command.
std::vector<std::string> commandLine(const std::vector<std::string> &helper,
                                     const std::string &command) {
    auto words = helper;
    words.insert(words.end(), {"/bin/sh", "-c", command});
    return words;
}

struct Outcome {
    int status = 0;
    std::string errorOutput;
};

/// Runs the words with standard input and output on /dev/null and standard error captured.
std::optional<Outcome> run(std::vector<std::string> words) {
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (spawned != 0) {
        close(pipe[0]);
        errno = spawned;
        return std::nullopt;
    }
    Outcome outcome;
    outcome.errorOutput = readAll(pipe[0]);
    while (waitpid(child, &outcome.status, 0) == -1 && errno == EINTR) {
    }
    return outcome;
}

} // namespace

std::optional<ErrorDictionary> AppleScript::execute(const Elevation &elevation) const {
    const bool helped = privileged_ && !elevation.helper.empty();
    const auto outcome =
        run(commandLine(helped ? elevation.helper : std::vector<std::string>{}, command_));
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
    if (helped && status == helperDismissed) {
        return error("User canceled.", userCanceledErrorNumber);
    }
    if (helped && status == helperRefused) {
        return error("Not authorised to run the command with administrator rights.", status);
    }
    if (!outcome->errorOutput.empty()) {
        return error(outcome->errorOutput, status);
    }
    return error("The command exited with status " + std::to_string(status) + ".", status);
}

} // namespace kemro::platform
