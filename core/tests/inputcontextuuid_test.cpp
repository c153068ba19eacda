// Input context identifiers: counting, seeding, and successive contexts found by them.

#include "inputcontextuuid.h"

#include <kemro/core/inputcontextmanager.h>

#include <kemro/testing/testfrontend.h>

#include <gtest/gtest.h>

namespace kemro {
namespace {

// Checks identifiers first as plain byte arrays and then as a manager hands them out. The helper
// right-aligns a few bytes in a zeroed identifier, so the tables state just the low-order end; it
// must not get more bytes than an identifier holds, or the copy would start before the array. The
// last test uses the same counting step to predict the second context's identifier from the first
// one's.
InputContextUUID tail(std::initializer_list<std::uint8_t> bytes) {
    InputContextUUID uuid{};
    std::copy(bytes.begin(), bytes.end(), uuid.end() - bytes.size());
    return uuid;
}

TEST(InputContextUUID, IncrementsAsOneBigEndianNumber) {
    InputContextUUID allOnes;
    allOnes.fill(0xFF);
    const struct {
        const char *what;
        InputContextUUID before;
        InputContextUUID after;
    } cases[] = {
        {"last byte", tail({0x01, 0x02}), tail({0x01, 0x03})},
        {"carry", tail({0x01, 0xFF}), tail({0x02, 0x00})},
        {"carry twice", tail({0x01, 0xFF, 0xFF}), tail({0x02, 0x00, 0x00})},
        {"wrap at the top", allOnes, InputContextUUID{}},
    };
    // Takes a copy of the case, because incrementUUID changes its argument in place and the table
    // is const.
    for (auto c : cases) {
        incrementUUID(c.before);
        EXPECT_EQ(c.before, c.after) << c.what;
    }
}

TEST(InputContextUUID, SeedsFromTheLastByteBackwards) {
    const struct {
        std::uint64_t value;
        InputContextUUID uuid;
    } cases[] = {{0, {}},
                 {0xFF, tail({0xFF})},
                 {0x100, tail({0x01, 0x00})},
                 {0x0102030405060708, tail({1, 2, 3, 4, 5, 6, 7, 8})}};
    for (const auto &c : cases) {
        InputContextUUID uuid{};
        seedUUID(uuid, c.value);
        EXPECT_EQ(uuid, c.uuid) << c.value;
    }
}

TEST(InputContextUUID, ContextsInARowGetSuccessiveIdentifiersThatFindThem) {
    InputContextManager manager;
    test::TestFrontend a(manager);
    test::TestFrontend b(manager);
    auto next = a.uuid();
    incrementUUID(next);
    EXPECT_EQ(b.uuid(), next);
    EXPECT_EQ(manager.findByUUID(a.uuid()), &a);
    EXPECT_EQ(manager.findByUUID(b.uuid()), &b);
    EXPECT_EQ(manager.findByUUID(manager.dummyInputContext()->uuid()), manager.dummyInputContext());
    // destroy() takes b out of the lookup but leaves the object alive, so its identifier can still
    // be read here and must now find nothing.
    b.destroy();
    EXPECT_EQ(manager.findByUUID(b.uuid()), nullptr);
    EXPECT_EQ(manager.findByUUID(InputContextUUID{}), nullptr);
}

} // namespace
} // namespace kemro
