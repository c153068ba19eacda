// Pipes, socket pairs and the descriptor limit for tests.

#include <kemro/testing/descriptors.h>

#include <kemro/utils/fs.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kemro::test {
namespace {

template <typename Create>
Channel makeChannel(Create create) {
    int fds[2];
    if (create(fds) != 0) {
        throw std::system_error(errno, std::generic_category());
    }
    return {UnixFD::own(fds[0]), UnixFD::own(fds[1])};
}

} // namespace

Channel makePipe() {
    return makeChannel([](int *fds) { return pipe(fds); });
}

Channel makeSocketPair() {
    return makeChannel([](int *fds) { return socketpair(AF_UNIX, SOCK_STREAM, 0, fds); });
}

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

NoNewDescriptors::NoNewDescriptors() {
    getrlimit(RLIMIT_NOFILE, &previous_);
    // Descriptors are numbered from the lowest free one, so none fits below it.
    const int lowestFree = fcntl(STDIN_FILENO, F_DUPFD, 0);
    close(lowestFree);
    const rlimit limit{static_cast<rlim_t>(lowestFree), previous_.rlim_max};
    setrlimit(RLIMIT_NOFILE, &limit);
}

NoNewDescriptors::~NoNewDescriptors() { setrlimit(RLIMIT_NOFILE, &previous_); }

bool writeText(int fd, std::string_view text) {
    return fs::safeWrite(fd, text.data(), text.size()) == std::ssize(text);
}

} // namespace kemro::test
