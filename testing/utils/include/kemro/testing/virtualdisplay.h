// startVirtualDisplay, a virtual X server of a test's own.
#pragma once

#include <sys/types.h>

#include <string>

namespace kemro::test {

/// Starts the X server `xvfb` with one 640x480 screen of 24 bits, not listening on TCP, and gives
/// its display name (":N") once it is ready; empty when it did not start. `server` is its
/// process, for `stopProgram`, whatever the outcome.
std::string startVirtualDisplay(const std::string &xvfb, pid_t &server);

} // namespace kemro::test
