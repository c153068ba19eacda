// Focus groups: one focused member, strangers ignored, and members or the group destroyed.

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>

#include <kemro/testing/testfrontend.h>

#include <gtest/gtest.h>

#include <memory>

namespace kemro {
namespace {

using test::TestFrontend;

// Checks that a focus group has at most one focused member and that group, contexts and manager
// agree when members join, leave or are destroyed. The fixture puts two frontends into one group
// before each test. The manager is declared first because the group and frontends are built on it,
// so it is also destroyed last.
class FocusGroup : public testing::Test {
protected:
    InputContextManager manager;
    kemro::FocusGroup group{"display", manager};
    TestFrontend a{manager};
    TestFrontend b{manager};

    void SetUp() override {
        a.setFocusGroup(&group);
        b.setFocusGroup(&group);
    }
};

TEST_F(FocusGroup, OneMemberHasFocusAtATime) {
    EXPECT_EQ(group.size(), 2u);
    EXPECT_EQ(a.display(), "display");
    a.focusIn();
    EXPECT_TRUE(a.hasFocus());
    // Focusing b is enough to take the focus from a; no focusOut() comes between.
    b.focusIn();
    EXPECT_FALSE(a.hasFocus());
    EXPECT_TRUE(b.hasFocus());
    EXPECT_EQ(group.focusedInputContext(), &b);
    EXPECT_EQ(manager.lastFocusedInputContext(), &b);
    a.focusOut();
    EXPECT_TRUE(b.hasFocus()) << "a had no focus to lose";
    b.focusOut();
    EXPECT_EQ(group.focusedInputContext(), nullptr);
    EXPECT_FALSE(b.hasFocus());
}

TEST_F(FocusGroup, ContextsThatAreNotMembersAreIgnored) {
    TestFrontend stranger(manager);
    a.focusIn();
    // The request is ignored rather than clearing the focus, so a keeps it.
    group.setFocusedInputContext(&stranger);
    EXPECT_EQ(group.focusedInputContext(), &a);
    EXPECT_FALSE(stranger.hasFocus());
    stranger.focusIn();
    EXPECT_TRUE(a.hasFocus()) << "a context without a group has its own focus";
}

TEST_F(FocusGroup, ChangingTheGroupDropsTheFocus) {
    kemro::FocusGroup other("other", manager);
    a.focusIn();
    a.setFocusGroup(&other);
    EXPECT_FALSE(a.hasFocus());
    EXPECT_EQ(group.focusedInputContext(), nullptr);
    EXPECT_EQ(group.size(), 1u);
    EXPECT_EQ(other.size(), 1u);
    a.setFocusGroup(nullptr);
    EXPECT_EQ(a.display(), "");
    a.focusIn();
    // The group is already null here, yet setting it again still drops the focus.
    a.setFocusGroup(nullptr);
    EXPECT_FALSE(a.hasFocus()) << "without a group too";
}

TEST_F(FocusGroup, DestroyingAMemberTakesItOut) {
    a.focusIn();
    // Ends the context's part in the group while the object itself lives on, so it can still be
    // queried below.
    a.destroy();
    EXPECT_EQ(group.size(), 1u);
    EXPECT_EQ(group.focusedInputContext(), nullptr);
    EXPECT_FALSE(a.hasFocus());
    EXPECT_EQ(a.focusGroup(), nullptr);
}

TEST_F(FocusGroup, DestroyingTheGroupLeavesItsMembersUnfocusedWithoutAGroup) {
    // Held by pointer so that the group can end before its members do.
    auto doomed = std::make_unique<kemro::FocusGroup>("doomed", manager);
    a.setFocusGroup(doomed.get());
    b.setFocusGroup(doomed.get());
    b.focusIn();
    doomed.reset();
    for (InputContext *context : {&a, &b}) {
        EXPECT_EQ(context->focusGroup(), nullptr);
        EXPECT_FALSE(context->hasFocus());
    }
    // The manager must forget b as well, although b itself still exists.
    EXPECT_EQ(manager.lastFocusedInputContext(), nullptr);
}

TEST_F(FocusGroup, VisitsItsMembers) {
    // These locals hide the fixture's members, so that the group starts empty.
    InputContextManager manager;
    kemro::FocusGroup group("", manager);
    int visits = 0;
    EXPECT_TRUE(group.foreach ([&](InputContext *) { return ++visits, true; }));
    EXPECT_EQ(visits, 0);
    TestFrontend a(manager), b(manager);
    a.setFocusGroup(&group);
    b.setFocusGroup(&group);
    EXPECT_TRUE(group.foreach ([&](InputContext *) { return ++visits, true; }));
    EXPECT_EQ(visits, 2);
    // A callback that answers false makes the whole visit answer false; an empty group answers
    // true.
    EXPECT_FALSE(group.foreach ([&](InputContext *) { return false; }));
}

} // namespace
} // namespace kemro
