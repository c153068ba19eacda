// The ordered map against a list of pairs, under growth, removal, moves and failed values.

#include <kemro/internal/orderedmap.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kemro {
namespace {

std::vector<std::string> namesInOrder(const OrderedMap<int> &map) {
    std::vector<std::string> names;
    for (const auto &[name, value] : map) {
        names.push_back(name);
    }
    return names;
}

// Random additions and removals over few names make long runs of slots and holes inside them.
TEST(OrderedMap, AgreesWithAListOfPairsUnderRandomChanges) {
    OrderedMap<int> map;
    std::vector<std::pair<std::string, int>> expected;
    std::mt19937 random(21);
    for (int step = 0; step < 20'000; ++step) {
        const auto name = std::to_string(random() % 300);
        const auto entry = std::find_if(expected.begin(), expected.end(),
                                        [&](const auto &item) { return item.first == name; });
        if (random() % 3 == 0) {
            map.erase(name);
            if (entry != expected.end()) {
                expected.erase(entry);
            }
        } else {
            const auto [value, isNew] = map.findOrEmplace(name, [step] { return step; });
            EXPECT_EQ(isNew, entry == expected.end());
            if (isNew) {
                expected.emplace_back(name, step);
            }
            EXPECT_EQ(value, isNew ? step : entry->second);
        }
        const bool kept = std::any_of(expected.begin(), expected.end(),
                                      [&](const auto &item) { return item.first == name; });
        ASSERT_EQ(map.find(name) != nullptr, kept) << name << " at step " << step;
    }
    ASSERT_EQ(map.size(), expected.size());
    std::vector<std::string> expectedNames;
    for (const auto &[name, value] : expected) {
        expectedNames.push_back(name);
        ASSERT_NE(map.find(name), nullptr);
        EXPECT_EQ(*map.find(name), value);
    }
    EXPECT_EQ(namesInOrder(map), expectedNames);
    for (int missing = 300; missing < 400; ++missing) {
        EXPECT_EQ(map.find(std::to_string(missing)), nullptr);
    }
}

// Enough names for an index that lives on pages of its own.
TEST(OrderedMap, KeepsManyNamesThroughGrowthRemovalAndMoves) {
    OrderedMap<int> map;
    for (int number = 0; number < 10'000; ++number) {
        map.emplace(std::to_string(number), number);
    }
    for (int number = 0; number < 10'000; number += 2) {
        map.erase(std::to_string(number));
    }
    const auto moved = std::move(map);
    ASSERT_EQ(moved.size(), 5'000u);
    for (int number = 0; number < 10'000; ++number) {
        const auto *value = moved.find(std::to_string(number));
        ASSERT_EQ(value != nullptr, number % 2 == 1) << number;
        EXPECT_TRUE(!value || *value == number) << number;
    }
    EXPECT_EQ(namesInOrder(moved).front(), "1");
}

TEST(OrderedMap, AFailedValueLeavesTheMapAsItWas) {
    OrderedMap<int> map;
    map.emplace("a", 1);
    EXPECT_THROW(map.findOrEmplace("b", []() -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(map.find("b"), nullptr);
    EXPECT_THAT(namesInOrder(map), testing::ElementsAre("a"));
    EXPECT_TRUE(map.emplace("b", 2).second);
}

} // namespace
} // namespace kemro
