// killWhileSaving, which kills a saving child at random moments and checks the file.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace kemro::test {

/// Kills, `rounds` times and at a random moment, a child process that saves over and over with
/// `save(i)`, i counting up, and after each kill asks `check` what is wrong with the file, if
/// anything. Gives the first problem, or an empty text.
inline std::string killWhileSaving(const std::function<bool(int)> &save,
                                   const std::function<std::string()> &check, int rounds) {
    // The kills are spread over a few saves, however fast this machine and build are.
    const auto start = std::chrono::steady_clock::now();
    if (!save(0)) {
        return "the first save failed";
    }
    const auto oneSave = std::chrono::steady_clock::now() - start;
    std::mt19937 random;
    std::uniform_real_distribution saves(0.0, 3.0);

    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        if (child == -1) {
            return "fork failed";
        }
        if (child == 0) {
            for (int i = round; save(i); ++i) {
            }
            std::_Exit(1);
        }
        std::this_thread::sleep_for(oneSave * saves(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            return "a save failed";
        }
        if (auto problem = check(); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

} // namespace kemro::test
