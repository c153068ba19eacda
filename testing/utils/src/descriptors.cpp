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

bool writeText(int fd, std::string_view text) {
    return fs::safeWrite(fd, text.data(), text.size()) == std::ssize(text);
}

} // namespace kemro::test
