// getline on a unique buffer, detached processes, process names, and the sandbox check.

#include <kemro/utils/misc.h>

#include <kemro/internal/environment.h>
#include <kemro/internal/retry.h>

#include <kemro/utils/fs.h>
#include <kemro/utils/log.h>

#include <sys/wait.h>
#include <unistd.h>

#ifdef __APPLE__
#include <array>
#include <libproc.h>
#else
#include <fstream>
#endif

namespace kemro {
namespace {

std::vector<char *> makeArgv(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const auto &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

/// Continues in a grandchild in a new session, which init adopts once this process has exited.
void detachFromParent() {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
        std::perror("fork");
        _exit(1);
    }
    if (grandchild > 0) {
        _exit(0);
    }
}

[[noreturn]] void execute(const std::vector<char *> &argv, const std::string &workingDirectory) {
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
        KEMRO_LOG(Warn) << "Failed to change working directory";
    }
    execvp(argv.front(), argv.data());
    std::perror("execvp");
    _exit(1);
}

} // namespace

ssize_t getline(UniqueCPtr<char> &buffer, std::size_t *capacity, std::FILE *stream) {
    char *line = buffer.release();
    const ssize_t length = ::getline(&line, capacity, stream);
    buffer.reset(line);
    return length;
}

void startProcess(const std::vector<std::string> &args, const std::string &workingDirectory) {
    if (args.empty()) {
        KEMRO_LOG(Warn) << "Cannot start a process without a program name";
        return;
    }
    // Built here, because the child of a threaded process must not allocate.
    const auto argv = makeArgv(args);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return;
    }
    if (child == 0) {
        detachFromParent();
        execute(argv, workingDirectory);
    }
    retryOnInterrupt([child] { return waitpid(child, nullptr, 0); });
}

std::string getProcessName(pid_t pid) {
#ifdef __APPLE__
    std::array<char, 33> name{};
    return proc_name(pid, name.data(), name.size() - 1) > 0 ? name.data() : "";
#else
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
#endif
}

bool isInFlatpak() {
    static const bool inFlatpak =
        environmentFlag("KEMRO_OVERRIDE_FLATPAK") || fs::isreg("/.flatpak-info");
    return inFlatpak;
}

} // namespace kemro
