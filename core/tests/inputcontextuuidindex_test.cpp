// The table of contexts by identifier, under removals, growth and taken identifiers.

#include "inputcontextuuid.h"
#include "inputcontextuuidindex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kemro {
namespace {

// Stand-ins: the index never touches the contexts it names.
InputContext *context(std::size_t i) {
    return reinterpret_cast<InputContext *>(static_cast<std::uintptr_t>(8 * (i + 1)));
}

std::vector<InputContextUUID> successive(std::size_t count, std::uint64_t seed) {
    std::vector<InputContextUUID> uuids(count);
    InputContextUUID uuid{};
    seedUUID(uuid, seed);
    for (auto &each : uuids) {
        incrementUUID(uuid);
        each = uuid;
    }
    return uuids;
}

TEST(InputContextUUIDIndex, FindsWhatIsLeftAfterRemovalsInAnyOrderAndGrowth) {
    // Successive identifiers, and a carry across the 64-bit halves, so that runs form and cross.
    for (const std::uint64_t seed : {std::uint64_t{0}, ~std::uint64_t{0} - 500}) {
        const auto uuids = successive(3000, seed);
        InputContextUUIDIndex index;
        for (std::size_t i = 0; i < uuids.size(); ++i) {
            ASSERT_TRUE(index.insert(uuids[i], context(i))) << i;
        }
        for (std::size_t i = 0; i < uuids.size(); i += 3) {
            index.erase(uuids[i], context(i));
        }
        for (std::size_t back = 0; back < uuids.size(); back += 7) {
            const auto i = uuids.size() - 1 - back;
            index.erase(uuids[i], context(i));
        }
        for (std::size_t i = 0; i < uuids.size(); ++i) {
            const bool erased = i % 3 == 0 || (uuids.size() - 1 - i) % 7 == 0;
            EXPECT_EQ(index.find(uuids[i]), erased ? nullptr : context(i)) << seed << " " << i;
        }
    }
}

TEST(InputContextUUIDIndex, KeepsTheFirstOwnerOfAnIdentifier) {
    const auto uuids = successive(2, 7);
    InputContextUUIDIndex index;
    EXPECT_EQ(index.find(uuids[0]), nullptr);
    index.erase(uuids[0], context(0));
    EXPECT_TRUE(index.insert(uuids[0], context(0)));
    EXPECT_FALSE(index.insert(uuids[0], context(1)));
    // Another context that was given the same identifier does not remove the owner's entry.
    index.erase(uuids[0], context(1));
    index.erase(uuids[1], context(0));
    EXPECT_EQ(index.find(uuids[0]), context(0));
    index.erase(uuids[0], context(0));
    EXPECT_EQ(index.find(uuids[0]), nullptr);
    EXPECT_TRUE(index.insert(uuids[0], context(1)));
    EXPECT_EQ(index.find(uuids[0]), context(1));
}

} // namespace
} // namespace kemro
