// retryOnInterrupt, which repeats a system call that a signal interrupted.
#pragma once

#include <cerrno>

namespace kemro {

/// Repeats a system call for as long as a signal interrupts it.
template <typename Call>
auto retryOnInterrupt(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR) {
        result = call();
    }
    return result;
}

} // namespace kemro
