// Opens a web address with xdg-open, never through a shell.

#include <kemro/platform/workspace.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

extern char **environ;

namespace kemro::platform {

bool openUrl(const Url &url) {
    std::string program = "xdg-open";
    std::string address = url.text();
    char *argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The handler may keep running for as long as the browser does; reap it whenever it ends.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace kemro::platform
