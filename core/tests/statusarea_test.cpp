// The status area: its groups in order, destroyed actions, and its own destruction.

#include <kemro/core/simpleaction.h>
#include <kemro/core/statusarea.h>

#include <gmock/gmock.h>

#include <optional>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr StatusGroup notAGroup = static_cast<StatusGroup>(3);

struct Listing {
    std::vector<Action *> all, before, inputMethod, after;
    bool operator==(const Listing &) const = default;
};

Listing listing(const StatusArea &area) {
    return {area.allActions(), area.actions(StatusGroup::BeforeInputMethod),
            area.actions(StatusGroup::InputMethod), area.actions(StatusGroup::AfterInputMethod)};
}

TEST(StatusArea, KeepsEachGroupInTheOrderOfAddition) {
    StatusArea area(nullptr);
    EXPECT_EQ(listing(area), Listing());
    SimpleAction a, b, c, d;
    area.addAction(StatusGroup::InputMethod, &a);
    area.addAction(StatusGroup::BeforeInputMethod, &b);
    area.addAction(StatusGroup::AfterInputMethod, &c);
    area.addAction(StatusGroup::InputMethod, &d);
    area.addAction(notAGroup, &d);
    EXPECT_EQ(listing(area), (Listing{{&b, &a, &d, &c}, {&b}, {&a, &d}, {&c}}));
    EXPECT_THAT(area.actions(notAGroup), IsEmpty());

    // Adding again moves.
    area.addAction(StatusGroup::AfterInputMethod, &b);
    area.addAction(StatusGroup::BeforeInputMethod, &d);
    EXPECT_EQ(listing(area), (Listing{{&d, &a, &c, &b}, {&d}, {&a}, {&c, &b}}));

    area.clearGroup(StatusGroup::AfterInputMethod);
    area.removeAction(&b);
    EXPECT_EQ(listing(area), (Listing{{&d, &a}, {&d}, {&a}, {}}));
    EXPECT_THAT(c.parents(), IsEmpty());

    area.clear();
    EXPECT_EQ(listing(area), Listing());
    area.addAction(StatusGroup::AfterInputMethod, &c);
    area.addAction(StatusGroup::InputMethod, &a);
    EXPECT_EQ(listing(area), (Listing{{&a, &c}, {}, {&a}, {&c}}));
}

TEST(StatusArea, ForgetsActionsAsTheyAreDestroyed) {
    StatusArea area(nullptr);
    SimpleAction kept;
    std::optional<SimpleAction> listed(std::in_place), cleared(std::in_place);
    area.addAction(StatusGroup::BeforeInputMethod, &*cleared);
    area.clear();
    area.addAction(StatusGroup::InputMethod, &*listed);
    area.addAction(StatusGroup::InputMethod, &kept);
    area.addAction(StatusGroup::InputMethod, &*listed);

    listed.reset();
    cleared.reset();
    EXPECT_THAT(area.allActions(), ElementsAre(&kept));
}

TEST(StatusArea, AnnouncesItsDestructionWhileStillListing) {
    SimpleAction action;
    std::optional<StatusArea> area(std::in_place, nullptr);
    area->addAction(StatusGroup::AfterInputMethod, &action);
    std::vector<Action *> seen;
    auto *dying = &*area;
    dying->connect<StatusArea::Destroyed>([&](void *) { seen = dying->allActions(); });
    area.reset();
    EXPECT_THAT(seen, ElementsAre(&action));
    EXPECT_THAT(action.parents(), IsEmpty());
    action.update(nullptr);
}

} // namespace
} // namespace kemro
