// Throws, a matcher for an exception with an exact message.
#pragma once

#include <gmock/gmock.h>

#include <string>

namespace kemro::test {

/// Matches a callable that throws an `Exception` with exactly this message.
template <typename Exception>
auto Throws(const std::string &message) {
    return testing::ThrowsMessage<Exception>(testing::StrEq(message));
}

} // namespace kemro::test
