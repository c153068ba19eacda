// Starting, waiting for and stopping programs in tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kemro::test {

/// A program for a test to start.
struct Program {
    /// The program, as a path or a name looked up in PATH, then its arguments.
    std::vector<std::string> words = {};
    /// "NAME=value" entries that take precedence over this process's environment.
    std::vector<std::string> environment = {};
    /// The descriptor that becomes its standard output, or -1 to share this process's.
    int output = -1;
    /// Whether its standard error goes where its standard output goes.
    bool errorsToOutput = false;
};

/// Starts the program without waiting for it; -1 when it could not be started.
pid_t startProgram(const Program &program);
/// Waits for a started program: its exit status, or -1 when a signal ended it or it never started.
int waitForProgram(pid_t child);
/// Starts the program and waits for it.
int runProgram(const Program &program);
/// Asks a started program to end (SIGTERM) and waits for it; nothing for -1.
void stopProgram(pid_t child);

} // namespace kemro::test
