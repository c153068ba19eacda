// Starts a virtual X server and waits until it names its display.

#include <kemro/testing/virtualdisplay.h>

#include <kemro/testing/program.h>

#include <unistd.h>

namespace kemro::test {

std::string startVirtualDisplay(const std::string &xvfb, pid_t &server) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        server = -1;
        return {};
    }
    // The server writes its display number to the descriptor once it accepts clients.
    server = startProgram({{xvfb, "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                            "640x480x24", "-nolisten", "tcp"}});
    close(pipe[1]);
    std::string number;
    char c = 0;
    while (read(pipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipe[0]);
    return number.empty() ? std::string() : ":" + number;
}

} // namespace kemro::test
