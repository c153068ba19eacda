// The intrusive list, the handler table, trackable objects and the ordered set.

#include <kemro/utils/handlertable.h>
#include <kemro/utils/intrusivelist.h>
#include <kemro/utils/orderedset.h>
#include <kemro/utils/trackableobject.h>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;

// Exercises containers whose members may come and go while they are in use. An item carries its
// list nodes itself, one as a base and one as a member, so it can be in two lists at once and
// leaves both when it dies. A handler table instead gives out an entry for each handler, and
// destroying the entry removes the handler, even in the middle of a walk over a view. References
// to trackable objects and the ordered set are checked at the end.
struct Item : IntrusiveListNode {
    explicit Item(char name) : name(name) {}
    char name;
    IntrusiveListNode secondNode;
};

using FirstList = IntrusiveList<Item>;
using SecondList = IntrusiveList<Item, IntrusiveListMemberNodeGetter<Item, &Item::secondNode>>;

static_assert(std::bidirectional_iterator<FirstList::iterator>);
// Range-based loops need no more of a view than a single forward pass.
static_assert(std::input_iterator<HandlerTableView<int>::iterator>);

/// Also checks the backward links and the count.
std::string names(const auto &list) {
    std::string forward;
    std::string backward;
    for (const Item &item : list) {
        forward += item.name;
    }
    // The end has no element, so the iterator steps back before it is read. Inserting at the front
    // turns the backward walk into forward order for the comparison.
    for (auto it = list.end(); it != list.begin();) {
        backward.insert(backward.begin(), (--it)->name);
    }
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(list.size(), forward.size());
    return forward;
}

TEST(IntrusiveList, KeepsItsOrderUnderRemoval) {
    Item a('a'), c('c'), d('d');
    auto b = std::make_unique<Item>('b');
    FirstList first;
    SecondList second;
    for (auto *item : {&a, b.get(), &c, &d}) {
        first.push_back(*item);
        second.push_back(*item);
    }

    // Destroying the item takes it out of both lists, so the next line finds 'c' right after 'a'.
    b.reset();
    EXPECT_EQ(first.erase(first.begin())->name, 'c');
    first.push_back(a);
    second.erase(d);
    // This list does not hold the item, so erasing it here must leave the list that does hold it
    // untouched.
    FirstList().erase(c);
    EXPECT_EQ(names(first), "cda");
    EXPECT_EQ(names(second), "ac");
}

TEST(IntrusiveList, ReleasesItsElementsWhenItDiesFirst) {
    Item item('a');
    {
        FirstList list;
        list.push_back(item);
        EXPECT_TRUE(item.isInList());
    }
    // Without this the node would still point into the dead list, and the item's own destruction
    // would follow that pointer.
    EXPECT_FALSE(item.isInList());
}

TEST(HandlerTable, ViewSkipsRemovedEntriesAndIgnoresNewOnes) {
    HandlerTable<char> table;
    auto a = table.add('a'), b = table.add('b'), c = table.add('c'), d = table.add('d');
    const auto view = table.view();
    // The view is older than both changes: it skips 'a', which went after it was made, and does
    // not reach 'e', which came later.
    a.reset();
    const auto e = table.add('e');

    std::string seen;
    for (const char handler : view) {
        seen += handler;
        // This happens while 'b' is handled, before the walk gets to 'c'. In the next round the
        // pointer is already null and the reset does nothing.
        c.reset();
    }
    EXPECT_EQ(seen, "bd");
    EXPECT_EQ(table.size(), 3U);
}

TEST(HandlerTable, EntryOutlivesItsTableAndReleasesTheHandlerDespiteAView) {
    const auto captured = std::make_shared<int>();
    auto table = std::make_unique<HandlerTable<std::function<void()>>>();
    auto entry = table->add([captured] {});
    const auto view = table->view();
    table.reset();
    // The two owners are the test and the handler, which its entry keeps alive although the table
    // is gone.
    EXPECT_EQ(captured.use_count(), 2);
    // The open view must not delay the release of what the handler captured.
    entry.reset();
    EXPECT_EQ(captured.use_count(), 1);
}

TEST(HandlerTable, AWalkGoesOnOverTheEntriesThatOutliveTheTable) {
    auto table = std::make_unique<HandlerTable<char>>();
    auto a = table->add('a'), b = table->add('b'), c = table->add('c');
    std::string seen;
    const auto view = table->view();
    for (const char handler : view) {
        seen += handler;
        // The first round destroys the table and 'b', but 'c' still has its entry, so the view can
        // lead the walk on to it.
        table.reset();
        b.reset();
    }
    EXPECT_EQ(seen, "ac");
}

TEST(HandlerTable, InvokeKeepsAHandlerThatRemovesItselfUntilItsLastCallReturns) {
    HandlerTable<std::function<void(int)>> table;
    const auto seen = std::make_shared<std::string>();
    std::unique_ptr<HandlerTableEntry<std::function<void(int)>>> self;
    const auto callAll = [&table](int depth) {
        const auto view = table.view();
        // The loop keeps the iterator itself, because `invoke` needs it to hold the handler for
        // the length of the call.
        for (auto handler = view.begin(); handler != view.end(); ++handler) {
            view.invoke(handler, [depth](const auto &call) { call(depth); });
        }
    };
    self = table.add([&, seen](int depth) {
        if (depth == 0) {
            callAll(1);
        } else {
            self.reset();
        }
        // Its captures are still whole after the entry went, in the inner call and the outer.
        *seen += static_cast<char>('0' + depth);
        EXPECT_EQ(seen.use_count(), 3);
    });
    const auto later = table.add([seen](int depth) { *seen += static_cast<char>('a' + depth); });
    callAll(0);
    // The outer call starts the inner walk, which removes the entry and writes '1', then runs the
    // later handler for 'b'. Back outside, the first handler writes '0' and the later one 'a'.
    EXPECT_EQ(*seen, "1b0a");
    // The removed handler has let go of its copy by now, which leaves the test's pointer and the
    // later handler's.
    EXPECT_EQ(seen.use_count(), 2);
    EXPECT_EQ(table.size(), 1U);
}

std::string walk(const HandlerTable<char> &table) {
    std::string seen;
    for (const char handler : table.view()) {
        seen += handler;
    }
    return seen;
}

TEST(HandlerTable, RemovalsInAnyOrderLeaveTheRestInOrder) {
    using Entries = std::vector<std::unique_ptr<HandlerTableEntry<char>>>;
    // Each gives the position of the next entry to remove among those left.
    const std::vector<std::pair<const char *, std::function<std::size_t(const Entries &)>>> orders{
        {"oldest first", [](const Entries &) { return 0; }},
        {"newest first", [](const Entries &left) { return left.size() - 1; }},
        {"from the middle", [](const Entries &left) { return left.size() / 2; }},
    };
    for (const auto &[name, next] : orders) {
        for (const bool duringAView : {false, true}) {
            HandlerTable<char> table;
            Entries left;
            std::string expected;
            for (char c = '0'; c < '0' + 60; ++c) {
                left.push_back(table.add(c));
                expected += c;
            }
            while (!left.empty()) {
                // The position is valid in both `left` and `expected`, which keep the same order.
                // From the middle, 60 entries give 30 first.
                const auto at = next(left);
                const auto remove = [&] { left.erase(left.begin() + std::ptrdiff_t(at)); };
                if (duringAView) {
                    // The view lives to the end of this block, so the entry goes while it is open,
                    // and the walk below starts after it has closed.
                    const auto view = table.view();
                    remove();
                } else {
                    remove();
                }
                expected.erase(at, 1);
                ASSERT_EQ(walk(table), expected) << name << (duringAView ? " during a view" : "");
                ASSERT_EQ(table.size(), left.size());
            }
        }
    }
}

TEST(HandlerTable, AHandlerMayRemoveOthersWhileItIsDestroyed) {
    struct Guard {
        explicit Guard(char name) : name(name) {}
        ~Guard() {
            if (onDestruction) {
                onDestruction();
            }
        }
        // Stays readable during the callback, since members are destroyed after the destructor's
        // body.
        char name;
        std::function<void()> onDestruction;
    };
    using Handler = std::unique_ptr<Guard>;
    HandlerTable<Handler> table;
    std::vector<std::unique_ptr<HandlerTableEntry<Handler>>> entries;
    const auto names = [&table] {
        std::string seen;
        for (const auto &handler : table.view()) {
            seen += handler->name;
        }
        return seen;
    };
    std::string seenMeanwhile;
    auto first = std::make_unique<Guard>('a');
    first->onDestruction = [&] {
        // Enough removals for the table to tidy itself while this handler is still going.
        for (std::size_t i = 1; i + 1 < entries.size(); ++i) {
            entries[i].reset();
        }
        // Adding and removing an entry must work as well while another removal is under way.
        table.add(std::make_unique<Guard>('x')).reset();
        seenMeanwhile = names();
    };
    entries.push_back(table.add(std::move(first)));
    for (char name = 'b'; name <= 't'; ++name) {
        entries.push_back(table.add(std::make_unique<Guard>(name)));
    }
    // Starts the chain: the entry destroys its handler, whose destructor then changes the same
    // table.
    entries.front().reset();
    EXPECT_EQ(seenMeanwhile, "t");
    EXPECT_EQ(names(), "t");
    EXPECT_EQ(table.size(), 1U);
}

TEST(TrackableObject, ReferencesNoticeDestruction) {
    struct Tracked : IntrusiveListNode, TrackableObject<Tracked> {};
    // The optional destroys the object at a chosen moment while the references stay in scope.
    std::optional<Tracked> object(std::in_place);
    const auto reference = object->watch();
    auto dropped = reference;
    // Copies are independent, so giving up this one leaves `reference` valid.
    dropped.unwatch();
    EXPECT_EQ(dropped.get(), nullptr);
    EXPECT_EQ(reference.get(), &*object);

    object.reset();
    EXPECT_FALSE(reference.isValid());
    EXPECT_EQ(reference.get(), nullptr);
}

TEST(OrderedSet, PlacesEachValueOnce) {
    OrderedSet<std::string> set;
    EXPECT_TRUE(set.pushBack("a") && set.pushBack("b"));
    // A value goes in front of the one named first, so 'c' lands before 'b'. When that one is
    // missing, the value goes to the end.
    EXPECT_TRUE(set.insert("b", "c") && set.insert("missing", "d"));
    // Values already present are refused and keep their place, even when another position is asked
    // for.
    EXPECT_FALSE(set.pushBack("a") || set.insert("a", "d"));
    EXPECT_THAT(set, ElementsAre("a", "c", "b", "d"));

    EXPECT_TRUE(set.remove(*set.begin()));
    EXPECT_FALSE(set.remove("a") || set.contains("a"));
    // A removed value may come back, and takes the new position instead of its old one.
    EXPECT_TRUE(set.insert("d", "a"));
    EXPECT_THAT(set, ElementsAre("c", "b", "a", "d"));
}

} // namespace
} // namespace kemro
