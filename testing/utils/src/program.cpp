// Starts programs with posix_spawn, and waits for or stops them.

#include <kemro/testing/program.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char **environ;

namespace kemro::test {
namespace {

/// The pointers that exec takes, into strings that the caller keeps alive.
std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> result;
    result.reserve(strings.size() + 1);
    for (auto &string : strings) {
        result.push_back(string.data());
    }
    result.push_back(nullptr);
    return result;
}

/// The program's entries first: the first of two entries of one name is the one that counts.
std::vector<std::string> environmentFor(const Program &program) {
    std::vector<std::string> variables(program.environment);
    for (char **variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
    }
    return variables;
}

} // namespace

pid_t startProgram(const Program &program) {
    if (program.words.empty()) {
        return -1;
    }
    auto words = program.words;
    auto variables = environmentFor(program);
    const auto argv = pointers(words);
    const auto envp = pointers(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (program.output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, program.output, 1);
    }
    if (program.errorsToOutput) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t child = -1;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

int waitForProgram(pid_t child) {
    if (child <= 0) {
        return -1;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runProgram(const Program &program) { return waitForProgram(startProgram(program)); }

void stopProgram(pid_t child) {
    if (child > 0) {
        kill(child, SIGTERM);
        waitForProgram(child);
    }
}

} // namespace kemro::test
