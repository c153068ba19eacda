// Pipes and socket pairs, and NoNewDescriptors, which runs a test out of descriptors.
#pragma once

#include <kemro/utils/unixfd.h>

#include <sys/resource.h>

#include <string_view>

namespace kemro::test {

/// Two connected descriptors.
struct Channel {
    UnixFD reader;
    UnixFD writer;
};

Channel makePipe();
Channel makeSocketPair();

bool isOpen(int fd);
/// While it lives, no new descriptor can be opened: the limit is the lowest free number.
class NoNewDescriptors {
public:
    NoNewDescriptors();
    ~NoNewDescriptors();
    NoNewDescriptors(const NoNewDescriptors &) = delete;
    NoNewDescriptors &operator=(const NoNewDescriptors &) = delete;

private:
    rlimit previous_{};
};
/// Whether one write took all of `text`.
bool writeText(int fd, std::string_view text);

} // namespace kemro::test
