// Counts allocations with the counting allocator, which is why it is a program of its own.

#include <kemro/testing/allocations.h>
#include <kemro/utils/key.h>
#include <kemro/utils/signals.h>
#include <kemro/utils/stringutils.h>

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace kemro {
namespace {

// Measures how many allocations a piece of work makes, as the difference between two readings of
// the counting allocator, and holds signals, keys and string builders to exact figures. Whatever a
// test prepares outside the lambda it passes in, such as handlers, reserved space or a first
// emission, stays out of the count.
int allocationsOf(auto work) {
    const auto before = test::allocationsSoFar().count;
    work();
    return static_cast<int>(test::allocationsSoFar().count - before);
}

TEST(Allocations, AnEmissionToAHundredLargeHandlersAllocatesNothing) {
    Signal<int()> signal;
    for (int i = 0; i < 100; ++i) {
        signal.connect([large = std::array<int, 32>{i}] { return large[0]; });
    }
    EXPECT_EQ(allocationsOf([&] { signal(); }), 0);
}

TEST(Allocations, OverlappingEmissionsOfALargeTableAllocateNothing) {
    Signal<void()> signal;
    std::vector<int> trace;
    // The trace must not grow while it is measured, or its own allocation would count. The longest
    // run adds 51 + 100 + 49 = 200 marks.
    trace.reserve(1000);
    bool nest = false;
    for (int i = 0; i < 100; ++i) {
        signal.connect([&, i] {
            trace.push_back(i);
            // Lowering the flag first keeps the nested emission, which reaches handler 50 as well,
            // from nesting again.
            if (i == 50 && std::exchange(nest, false)) {
                signal();
            }
        });
    }
    signal();
    EXPECT_EQ(allocationsOf([&] { signal(); }), 0);
    trace.clear();
    nest = true;
    EXPECT_EQ(allocationsOf([&] { signal(); }), 0);
    std::vector<int> expected;
    // The outer emission gets to handler 50, the nested one runs in full, and then the outer one
    // goes on from 51.
    for (const auto &[from, to] : {std::pair{0, 50}, {0, 99}, {51, 99}}) {
        for (int i = from; i <= to; ++i) {
            expected.push_back(i);
        }
    }
    EXPECT_EQ(trace, expected);
}

TEST(Allocations, AnEmissionToAFewDozenHandlersAllocatesNothing) {
    Signal<int()> signal;
    std::vector<Connection> connections;
    for (int i = 0; i < 31; ++i) {
        connections.push_back(signal.connect([i] { return i; }));
    }
    EXPECT_EQ(allocationsOf([&] { signal(); }), 0);
    // A handler that is disconnected while it runs is freed when the emission ends.
    signal.connect([&] {
        connections[0].disconnect();
        return 0;
    });
    EXPECT_EQ(allocationsOf([&] { signal(); }), 0);
}

TEST(Allocations, KeysAllocateOnlyTheirPrintedText) {
    for (const char *text : {"Control+Shift+Hangul_J_KkogjiDalrinIeung", "CTRL_ALT_SHIFT_PGUP",
                             "Control+Shift+Super+€", "Control+Shift+<2147483647>"}) {
        Key key;
        EXPECT_EQ(allocationsOf([&] { key = Key(text); }), 0) << text;
        // The one allocation is the returned string, so these texts must be too long for the
        // string's internal buffer.
        EXPECT_EQ(allocationsOf([&] { key.toString(); }), 1) << text;
    }
}

TEST(Allocations, StringBuildersAllocateOnlyTheirResult) {
    using namespace stringutils;
    // A hundred characters do not fit a string's internal buffer, so one allocation means that the
    // result got its full size at once.
    const std::string text(100, '\n');
    const std::array texts{text, text, text};
    EXPECT_EQ(allocationsOf([&] { concat(text, text, text); }), 1);
    EXPECT_EQ(allocationsOf([&] { joinPath(text, text, text); }), 1);
    EXPECT_EQ(allocationsOf([&] { join(texts.begin(), texts.end(), ", "); }), 1);
    EXPECT_EQ(allocationsOf([&] { escapeForValue(text); }), 1);
}

} // namespace
} // namespace kemro
