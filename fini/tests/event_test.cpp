/*
 * Checks that event type ids come from a running counter, that each event class keeps one id, and
 * that copies carry id, handled flag and payload. The counter outlasts a test, so ids are compared
 * with each other and never with fixed numbers.
 */
#include "fini/event.h"

#include <gtest/gtest.h>

namespace
{
struct FirstKind : Fini::EventTyped<FirstKind>
{
    int payload = 0;
};
struct SecondKind : Fini::EventTyped<SecondKind>
{
};

TEST(EventTypeId, CounterHandsOutConsecutiveIds)
{
    const int first = Fini::Event::newTypeId();
    EXPECT_EQ(Fini::Event::newTypeId(), first + 1);
    EXPECT_EQ(Fini::Event::newTypeId(), first + 2);
}

TEST(EventTypeId, EachTypeKeepsOneIdOfItsOwn)
{
    const int first = Fini::EventTyped<FirstKind>::typeId();
    const int second = Fini::EventTyped<SecondKind>::typeId();
    EXPECT_NE(first, second);
    // Asking again must return the stored id, not draw a new one.
    EXPECT_EQ(Fini::EventTyped<FirstKind>::typeId(), first);
    EXPECT_EQ(FirstKind().getTypeId(), first);
    EXPECT_EQ(SecondKind().getTypeId(), second);
}

TEST(Event, StartsUnhandledAndCopiesItsIdAndFlag)
{
    FirstKind event;
    event.payload = 7;
    EXPECT_FALSE(event.isHandled());

    const FirstKind unhandledCopy(event);
    EXPECT_FALSE(unhandledCopy.isHandled());

    // Set between the two copies to show that each takes the flag as it stands at that moment.
    event.setHandled();
    const FirstKind handledCopy(event);
    EXPECT_TRUE(handledCopy.isHandled());
    EXPECT_EQ(handledCopy.getTypeId(), Fini::EventTyped<FirstKind>::typeId());
    EXPECT_EQ(handledCopy.payload, 7);
}
}
