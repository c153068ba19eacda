// kemro5-host: embeds the framework instance as a host process does, with the test front end,
// the test engine and the test user interface linked in, and runs the script on standard input.
// See host.h for the script and the lines it prints.

#include <kemro/core/addonmanager.h>
#include <kemro/core/instance.h>
#include <kemro/testing/host.h>
#include <kemro/utils/eventdispatcher.h>
#include <kemro/utils/log.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>

namespace {

/// A fresh directory, private to the user, that goes at exit, for what the user has not placed:
/// without a configuration directory of the user's choice it is the configuration directory,
/// and without a runtime directory the runtime directory, which the libraries would otherwise
/// make in the shared temporary directory and leave there. So the host never writes into the
/// user's home, nor leaves anything behind.
class HostDirectory {
public:
    HostDirectory() {
        const bool needsConfig = !isChosen("KEMRO_CONFIG_HOME") && !isChosen("XDG_CONFIG_HOME");
        const bool needsRuntime = !isChosen("XDG_RUNTIME_DIR");
        if (!needsConfig && !needsRuntime) {
            return;
        }
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kemro5-host-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            throw std::system_error(errno, std::generic_category(),
                                    "could not make a temporary directory");
        }
        path_ = pattern;
        if (needsConfig) {
            setenv("KEMRO_CONFIG_HOME", path_.c_str(), 1);
        }
        if (needsRuntime) {
            setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        }
    }
    ~HostDirectory() {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    HostDirectory(const HostDirectory &) = delete;
    HostDirectory &operator=(const HostDirectory &) = delete;

private:
    /// As the libraries read these variables, an empty or relative value counts as unset.
    static bool isChosen(const char *variable) {
        const char *value = std::getenv(variable);
        return value && value[0] == '/';
    }

    std::string path_;
};

/// The shipped descriptions come after the user's data directories, so that the user's
/// descriptions and locale defaults win over them; the locale defaults are read for the C locale,
/// so that a script prints the same lines in every environment.
void setUpEnvironment() {
    std::string dataDirs;
    if (const char *theirs = std::getenv("KEMRO_DATA_DIRS"); theirs && *theirs) {
        dataDirs.append(theirs).append(":");
    }
    dataDirs.append(KEMRO_HOST_DATA_DIR);
    setenv("KEMRO_DATA_DIRS", dataDirs.c_str(), 1);
    // The character type keeps the user's locale; only the choice of messages moves to C.
    if (const char *all = std::getenv("LC_ALL"); all && *all) {
        setenv("LC_CTYPE", all, 0);
    }
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "C", 1);
}

/// Reads standard input on a thread of its own and hands each line to the loop. Ends at the end
/// of input or when it is destroyed.
class ScriptReader {
public:
    explicit ScriptReader(kemro::Instance &instance) {
        if (pipe(stop_.data()) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe");
        }
        thread_ = std::thread([this, &instance] { read(instance); });
    }
    ~ScriptReader() {
        const char byte = 0;
        [[maybe_unused]] const auto written = write(stop_[1], &byte, 1);
        thread_.join();
        close(stop_[0]);
        close(stop_[1]);
    }
    ScriptReader(const ScriptReader &) = delete;
    ScriptReader &operator=(const ScriptReader &) = delete;

private:
    void read(kemro::Instance &instance) {
        auto &dispatcher = instance.eventDispatcher();
        std::string pending;
        std::array<char, 4096> buffer{};
        while (true) {
            std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {stop_[0], POLLIN, 0}}};
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (fds[1].revents) {
                return;
            }
            const auto size = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (size < 0 && errno == EINTR) {
                continue;
            }
            if (size <= 0) {
                break;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(size));
            for (auto end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                dispatcher.schedule([&instance, line = pending.substr(0, end)] {
                    kemro::test::runScriptLine(instance, line);
                });
                pending.erase(0, end + 1);
            }
        }
        if (!pending.empty()) {
            dispatcher.schedule(
                [&instance, line = pending] { kemro::test::runScriptLine(instance, line); });
        }
        dispatcher.schedule([&instance] { kemro::test::endScript(instance); });
    }

    std::array<int, 2> stop_{};
    std::thread thread_;
};

/// Relays the signals that stop or reload the instance through its signal pipe, as a host does:
/// the handlers only write the signal's number, and never block on a full pipe. A hang-up (the
/// terminal closed) stops the host as a termination does, so that it still cleans up. Before the
/// relay is there and once it has gone, the signals it relays wait blocked (`block`), so that
/// none ends the host while it has a directory to remove; a signal that waits when the relay
/// comes is relayed, one that waits at exit is dropped.
class SignalRelay {
public:
    /// Blocks the relayed signals; the signal mask as it was.
    static sigset_t block() {
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &relayedSet(), &previous);
        return previous;
    }

    /// Relays from now on, and sets the signal mask back to `inherited`, what `block` gave.
    explicit SignalRelay(const sigset_t &inherited) {
        if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe");
        }
        writeEnd_ = fds_[1];
        struct sigaction action {};
        action.sa_handler = relay;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        for (const int signal : relayed) {
            sigaction(signal, &action, nullptr);
        }
        // A reader that went away then fails the writes, which the host reports, instead of
        // killing it before it removes its configuration directory. Unlike an ignored signal,
        // a handler does not pass on to the programs it starts.
        action.sa_handler = [](int) {};
        sigaction(SIGPIPE, &action, nullptr);
        pthread_sigmask(SIG_SETMASK, &inherited, nullptr);
    }
    ~SignalRelay() {
        block();
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (const int signal : relayed) {
            sigaction(signal, &action, nullptr);
        }
        sigaction(SIGPIPE, &action, nullptr);
        writeEnd_ = -1;
        close(fds_[0]);
        close(fds_[1]);
    }
    SignalRelay(const SignalRelay &) = delete;
    SignalRelay &operator=(const SignalRelay &) = delete;

    int readEnd() const { return fds_[0]; }

private:
    static constexpr std::array relayed = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                           SIGXCPU, SIGUSR1, SIGCHLD};

    static const sigset_t &relayedSet() {
        static const sigset_t set = [] {
            sigset_t signals;
            sigemptyset(&signals);
            for (const int signal : relayed) {
                sigaddset(&signals, signal);
            }
            return signals;
        }();
        return set;
    }

    static void relay(int signal) {
        const int saved = errno;
        // The instance knows no hang-up of its own.
        const auto byte = static_cast<unsigned char>(signal == SIGHUP ? SIGTERM : signal);
        [[maybe_unused]] const auto written = write(writeEnd_, &byte, 1);
        errno = saved;
    }

    static inline volatile std::sig_atomic_t writeEnd_ = -1;
    std::array<int, 2> fds_{};
};

/// Opens each of the standard descriptors that is closed on /dev/null, so that no pipe of the host
/// takes its number: a closed standard input would make the script reader read the signal pipe,
/// a closed standard error would write complaints into it. Whether all three are open.
bool guardStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lower ones are open, so the new descriptor takes this number.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) {
            return false;
        }
    }
    return true;
}

/// Runs the instance on the script, with the relay in place from before it is made until after
/// it is gone.
int runInstance(int argc, char **argv, const sigset_t &signalMask) {
    // Both outlive the instance, which holds the factories and watches the pipe.
    kemro::test::HostAddons addons(std::cout, std::cerr);
    const SignalRelay signals(signalMask);
    std::unique_ptr<kemro::Instance> instance;
    try {
        instance = std::make_unique<kemro::Instance>(argc, argv);
    } catch (const kemro::InstanceQuietQuit &) {
        return 0;
    }
    instance->addonManager().registerDefaultLoader(&addons.table());
    instance->setSignalPipe(signals.readEnd());
    int status = 0;
    {
        const ScriptReader reader(*instance);
        status = instance->exec();
    }
    instance.reset();
    // A full or broken output has lost what the client received.
    if (!std::cout.flush()) {
        std::cerr << "kemro5-host: could not write standard output\n";
        return 1;
    }
    return status;
}

int run(int argc, char **argv) {
    // Blocked until the relay is there, and again from when it goes until the host exits.
    const sigset_t signalMask = SignalRelay::block();
    const HostDirectory directory;
    setUpEnvironment();
    // Standard error is for the script's complaints; --verbose brings the log back.
    kemro::Log::setLogRule("*=3");
    return runInstance(argc, argv, signalMask);
}

} // namespace

int main(int argc, char **argv) {
    if (!guardStandardDescriptors()) {
        return 1;
    }
    // A host that cannot start says why; its configuration directory is gone by then.
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::cerr << "kemro5-host: " << error.what() << "\n";
        return 1;
    }
}
