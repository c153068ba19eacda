// LoopTest, a fixture with an event loop and an alarm against hangs.
#pragma once

#include <kemro/utils/eventloop.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace kemro::test {

/// A fixture with a loop, and with an alarm that kills a test that hangs. A timer on the loop could
/// not do that: it would keep the loop from running dry, and a starved loop would never fire it.
class LoopTest : public testing::Test {
protected:
    LoopTest() { alarm(60); }
    ~LoopTest() override { alarm(0); }

    /// A callback, for any kind of source, that appends `mark` to the trace.
    auto note(char mark, bool result = true) {
        return [this, mark, result](auto...) {
            trace += mark;
            return result;
        };
    }

    EventLoop loop;
    std::string trace;
};

} // namespace kemro::test
