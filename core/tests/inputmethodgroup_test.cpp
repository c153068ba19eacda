// Input method groups: the default input method, layouts, copies and printing.

#include <kemro/core/inputmethodgroup.h>

#include <gmock/gmock.h>

#include <sstream>

namespace kemro {
namespace {

// Checks the rules that a group applies to its own data, with no manager involved. The helper
// builds a group named "G" whose items have no layout of their own, and the tests change it
// through the mutable item list and the setters.
InputMethodGroup groupOf(std::initializer_list<const char *> names) {
    InputMethodGroup group("G");
    for (const auto *name : names) {
        group.inputMethodList().emplace_back(name);
    }
    return group;
}

TEST(InputMethodGroup, DefaultInputMethodIsNeverTheFirstOfSeveral) {
    // With several items the first cannot be the default: "A" among A, B, C becomes "B", and so
    // does an unknown or empty name. A single item is the default whatever is asked for. For A, A
    // the answer is "A" because the second item has that name too.
    const struct {
        std::initializer_list<const char *> items;
        const char *requested;
        const char *expected;
    } cases[] = {
        {{"A", "B", "C"}, "C", "C"},
        {{"A", "B", "C"}, "B", "B"},
        {{"A", "B", "C"}, "A", "B"},
        {{"A", "B", "C"}, "X", "B"},
        {{"A", "B", "C"}, "", "B"},
        {{"A"}, "A", "A"},
        {{"A"}, "X", "A"},
        {{"A"}, "", "A"},
        {{}, "A", ""},
        {{"A", "A"}, "A", "A"},
    };
    for (const auto &[items, requested, expected] : cases) {
        auto group = groupOf(items);
        // An earlier value must not survive a request that cannot be met: with no items the result
        // is "", not "stale".
        group.setDefaultInputMethod("stale");
        group.setDefaultInputMethod(requested);
        EXPECT_EQ(group.defaultInputMethod(), expected)
            << items.size() << " items, requested " << requested;
    }
}

TEST(InputMethodGroup, LayoutForTakesTheFirstItemOfTheName) {
    auto group = groupOf({});
    group.setDefaultLayout("us");
    group.inputMethodList().emplace_back("A").setLayout("de");
    group.inputMethodList().emplace_back("B");
    group.inputMethodList().emplace_back("A").setLayout("fr");
    // Both items named A have a layout and the first one wins. B has none and C does not exist;
    // both give an empty text, without falling back to the default layout "us".
    EXPECT_EQ(group.layoutFor("A"), "de");
    EXPECT_EQ(group.layoutFor("B"), "");
    EXPECT_EQ(group.layoutFor("C"), "");
    EXPECT_EQ(group.defaultLayout(), "us");
}

TEST(InputMethodGroup, CopiesAreDeep) {
    auto source = groupOf({"A", "B"});
    source.setDefaultLayout("us");
    source.setDefaultInputMethod("B");

    auto copy = source;
    copy.inputMethodList().front().setLayout("de");
    copy.inputMethodList().emplace_back("C");
    copy.setDefaultLayout("fr");
    EXPECT_EQ(source.inputMethodList().size(), 2u);
    EXPECT_EQ(source.layoutFor("A"), "");
    EXPECT_EQ(source.defaultLayout(), "us");

    // Assigning into a moved-from group makes new state.
    auto moved = std::move(copy);
    copy = source;
    EXPECT_EQ(copy.name(), "G");
    EXPECT_EQ(copy.inputMethodList().size(), 2u);
    EXPECT_EQ(copy.defaultInputMethod(), "B");
    // Still holds A, B and the C that was added to the copy, so the assignment to the moved-from
    // group did not reach it.
    EXPECT_EQ(moved.inputMethodList().size(), 3u);

    InputMethodGroupItem item("X");
    auto movedItem = std::move(item);
    // setLayout returns the item itself, so this copies from movedItem, and the later change to
    // "fr" must not show in the copy.
    item = movedItem.setLayout("de");
    movedItem.setLayout("fr");
    EXPECT_EQ(item.layout(), "de");
}

TEST(InputMethodGroup, ItemsPrintTheirNameAndLayout) {
    std::ostringstream out;
    {
        LogMessageBuilder builder(out, LogLevel::Info, "file.cpp", 1);
        builder << InputMethodGroupItem("pinyin").setLayout("us");
    }
    EXPECT_THAT(out.str(), testing::HasSubstr("InputMethodGroupItem(pinyin,layout=us)"));
}

} // namespace
} // namespace kemro
