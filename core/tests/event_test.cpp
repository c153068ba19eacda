#include <kemro/core/event.h>

#include <gtest/gtest.h>

namespace {

using kemro::Event;
using kemro::EventType;

TEST(Event, StartsUnacceptedAndUnfilteredAndKeepsItsType) {
    Event event(EventType::GlobalConfigReloaded);
    EXPECT_EQ(event.type(), EventType::GlobalConfigReloaded);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_FALSE(event.filtered());

    event.accept();
    EXPECT_TRUE(event.isAccepted());
    EXPECT_FALSE(event.filtered());
}

} // namespace
