// Actions: what they show per context, activation and updates, their menu, and their destruction.

#include <kemro/core/menu.h>
#include <kemro/core/simpleaction.h>
#include <kemro/core/statusarea.h>

#include <gmock/gmock.h>

#include <optional>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class PlainAction : public Action {
public:
    std::string shortText(InputContext *) const override { return "plain"; }
    std::string icon(InputContext *) const override { return "plain-icon"; }
};

// Only compared, never used: the tests need no real input context.
InputContext *fakeContext(int n) {
    static char storage[4];
    return reinterpret_cast<InputContext *>(&storage[n]);
}

TEST(Action, ShowsTheSameForEveryContextUnlessItSaysOtherwise) {
    PlainAction plain;
    EXPECT_FALSE(plain.isChecked(fakeContext(0)));
    EXPECT_EQ(plain.longText(fakeContext(0)), "");
    EXPECT_FALSE(plain.connect<SimpleAction::Activated>([](InputContext *) {}).connected());
    plain.activate(fakeContext(0));

    SimpleAction simple;
    simple.setShortText("short");
    simple.setLongText("long");
    simple.setIcon("icon");
    simple.setChecked(true);
    for (auto *ic : {static_cast<InputContext *>(nullptr), fakeContext(1)}) {
        const Action &action = simple;
        EXPECT_EQ(action.shortText(ic), "short");
        EXPECT_EQ(action.longText(ic), "long");
        EXPECT_EQ(action.icon(ic), "icon");
        EXPECT_TRUE(action.isChecked(ic));
    }
}

TEST(Action, ActivationAndUpdatesCarryTheirContext) {
    SimpleAction simple;
    std::vector<std::pair<char, InputContext *>> emitted;
    simple.connect<SimpleAction::Activated>(
        [&](InputContext *ic) { emitted.emplace_back('A', ic); });
    simple.connect<Action::Update>([&](InputContext *ic) { emitted.emplace_back('U', ic); });
    static_cast<Action &>(simple).activate(fakeContext(1));
    simple.update(fakeContext(2));
    EXPECT_THAT(emitted,
                ElementsAre(std::pair('A', fakeContext(1)), std::pair('U', fakeContext(2))));
}

TEST(Action, OpensItsFirstChildWhenThatIsAMenu) {
    SimpleAction first, second;
    Menu shared, other;
    first.setMenu(&shared);
    second.setMenu(&shared);
    EXPECT_THAT(shared.parents(), ElementsAre(&first, &second));

    first.setMenu(nullptr);
    EXPECT_EQ(first.menu(), nullptr);
    EXPECT_EQ(second.menu(), &shared);
    second.setMenu(&other);
    EXPECT_THAT(second.childs(), ElementsAre(&other));
    EXPECT_THAT(shared.parents(), IsEmpty());

    Element notAMenu;
    first.addChild(&notAMenu);
    EXPECT_EQ(first.menu(), nullptr);
}

TEST(Action, AnnouncesItsDestructionWhileStillWholeAndLinked) {
    Menu menu;
    StatusArea area(nullptr);
    std::optional<SimpleAction> action(std::in_place);
    action->setShortText("dying");
    action->setName("name");
    std::vector<std::string> seen;
    action->connect<Action::Destroyed>([&](void *object) {
        const auto *dying = static_cast<Action *>(static_cast<ConnectableObject *>(object));
        seen = {dying->shortText(nullptr), dying->name(), std::to_string(menu.actions().size()),
                std::to_string(area.allActions().size())};
    });
    menu.addAction(&*action);
    area.addAction(StatusGroup::InputMethod, &*action);

    action.reset();
    EXPECT_THAT(seen, ElementsAre("dying", "name", "1", "1"));
    EXPECT_THAT(menu.actions(), IsEmpty());
    EXPECT_THAT(area.allActions(), IsEmpty());
}

} // namespace
} // namespace kemro
