#pragma once

#include <kemro/utils/unixfd.h>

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
/// Whether one write took all of `text`.
bool writeText(int fd, std::string_view text);

} // namespace kemro::test
