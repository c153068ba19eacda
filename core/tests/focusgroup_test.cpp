#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>

#include <kemro/testing/testfrontend.h>

#include <gtest/gtest.h>

#include <memory>

namespace kemro {
namespace {

using test::TestFrontend;

class FocusGroupTest : public testing::Test {
protected:
    InputContextManager manager;
    FocusGroup group{"display", manager};
    TestFrontend a{manager};
    TestFrontend b{manager};

    void SetUp() override {
        a.setFocusGroup(&group);
        b.setFocusGroup(&group);
    }
};

TEST_F(FocusGroupTest, OneMemberHasFocusAtATime) {
    EXPECT_EQ(group.size(), 2u);
    EXPECT_EQ(a.display(), "display");
    a.focusIn();
    EXPECT_TRUE(a.hasFocus());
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

TEST_F(FocusGroupTest, ContextsThatAreNotMembersAreIgnored) {
    TestFrontend stranger(manager);
    a.focusIn();
    group.setFocusedInputContext(&stranger);
    EXPECT_EQ(group.focusedInputContext(), &a);
    EXPECT_FALSE(stranger.hasFocus());
    stranger.focusIn();
    EXPECT_TRUE(a.hasFocus()) << "a context without a group has its own focus";
}

TEST_F(FocusGroupTest, ChangingTheGroupDropsTheFocus) {
    FocusGroup other("other", manager);
    a.focusIn();
    a.setFocusGroup(&other);
    EXPECT_FALSE(a.hasFocus());
    EXPECT_EQ(group.focusedInputContext(), nullptr);
    EXPECT_EQ(group.size(), 1u);
    EXPECT_EQ(other.size(), 1u);
    a.setFocusGroup(nullptr);
    EXPECT_EQ(a.display(), "");
    a.focusIn();
    a.setFocusGroup(nullptr);
    EXPECT_FALSE(a.hasFocus()) << "without a group too";
}

TEST_F(FocusGroupTest, DestroyingAMemberTakesItOut) {
    a.focusIn();
    a.destroy();
    EXPECT_EQ(group.size(), 1u);
    EXPECT_EQ(group.focusedInputContext(), nullptr);
    EXPECT_FALSE(a.hasFocus());
    EXPECT_EQ(a.focusGroup(), nullptr);
}

TEST_F(FocusGroupTest, DestroyingTheGroupLeavesItsMembersUnfocusedWithoutAGroup) {
    auto doomed = std::make_unique<FocusGroup>("doomed", manager);
    a.setFocusGroup(doomed.get());
    b.setFocusGroup(doomed.get());
    b.focusIn();
    doomed.reset();
    for (InputContext *context : {&a, &b}) {
        EXPECT_EQ(context->focusGroup(), nullptr);
        EXPECT_FALSE(context->hasFocus());
    }
    EXPECT_EQ(manager.lastFocusedInputContext(), nullptr);
}

TEST(FocusGroup, VisitsItsMembers) {
    InputContextManager manager;
    FocusGroup group("", manager);
    int visits = 0;
    EXPECT_TRUE(group.foreach ([&](InputContext *) { return ++visits, true; }));
    EXPECT_EQ(visits, 0);
    TestFrontend a(manager), b(manager);
    a.setFocusGroup(&group);
    b.setFocusGroup(&group);
    EXPECT_TRUE(group.foreach ([&](InputContext *) { return ++visits, true; }));
    EXPECT_EQ(visits, 2);
    EXPECT_FALSE(group.foreach ([&](InputContext *) { return false; }));
}

} // namespace
} // namespace kemro
