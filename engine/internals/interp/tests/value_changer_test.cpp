/*
 * Steps a ValueChanger with update() and compares its public fields with results worked out by
 * hand. The serialization tests save one changer and load another that was built from other
 * arguments, once through XML and once through a binary archive. Failed speed checks are looked up
 * in the fixture's log capture.
 */
#include "engine/internals/interp/value_changer.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_saving.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{
class ValueChangerTest : public testing::Test
{
protected:
    LogCapture log_;
};

TEST_F(ValueChangerTest, MovesAtItsSpeedAndStopsOnTheTarget)
{
    ValueChanger<Vector1> changer(Vector1(0.0f), Vector1(10.0f), 4.0f);
    // The third step would reach 12, so it snaps to 10; the fourth finds no distance left and
    // returns before moving.
    const float expected[] = {4.0f, 8.0f, 10.0f, 10.0f};
    for (float value : expected)
    {
        changer.update(1.0f);
        EXPECT_EQ(changer.current_.x, value);
    }
    EXPECT_TRUE(changer.isFinished(0.0f));
}

TEST_F(ValueChangerTest, DirectionPointsTowardTheTarget)
{
    struct Case
    {
        float start;
        float target;
        float direction;
    };
    const Case cases[] = {{10.0f, 0.0f, -1.0f}, {0.0f, 3.0f, 1.0f}, {2.0f, 2.0f, 0.0f}};
    for (const Case& c : cases)
    {
        ValueChanger<Vector1> changer(Vector1(c.start), Vector1(c.target), 1.0f);
        EXPECT_EQ(changer.direction_.x, c.direction) << c.start << " to " << c.target;
    }
    // With start equal to target the direction is set without dividing by the zero length.
    ValueChanger<Vector1> still(Vector1(2.0f), Vector1(2.0f), 1.0f);
    EXPECT_TRUE(still.isFinished(0.0f));
}

TEST_F(ValueChangerTest, SetTargetWithAndWithoutJump)
{
    ValueChanger<Vector1> changer(Vector1(0.0f), Vector1(10.0f), 1.0f);
    // A jump writes both the value and the target, which leaves update() nothing to do.
    changer.setTarget(Vector1(5.0f), true);
    EXPECT_EQ(changer.current_.x, 5.0f);
    EXPECT_EQ(changer.direction_.x, 0.0f);
    changer.update(1.0f);
    EXPECT_EQ(changer.current_.x, 5.0f);

    // Without the jump the value stays at 5 and the direction becomes -1, so one step gives 4.
    changer.setTarget(Vector1(2.0f), false);
    changer.update(1.0f);
    EXPECT_EQ(changer.current_.x, 4.0f);
}

TEST_F(ValueChangerTest, OvershootSnapsToTheTarget)
{
    // The distance is 5 and the step 10, so the value lands near (6, 8). The dot product of (3, 4)
    // and (-3, -4) is negative, which marks the target as passed.
    ValueChanger<Vector3> changer(Vector3(0, 0, 0), Vector3(3, 4, 0), 10.0f);
    changer.update(1.0f);
    EXPECT_EQ(changer.current_, Vector3(3, 4, 0));
}

TEST_F(ValueChangerTest, SpeedChecks)
{
    ValueChanger<Vector2> changer(Vector2(0, 0), Vector2(1, 0), 0.0f);
    // A failed check only logs, so the speed is stored all the same. The text must match the
    // condition as init() spells it.
    EXPECT_TRUE(log_.hasFailedCheck("speed > 0.f"));
    EXPECT_EQ(changer.speed_, 0.0f);
    changer.speed(-1.0f);
    EXPECT_TRUE(log_.hasFailedCheck("v >= 0.f"));
    EXPECT_EQ(changer.speed_, -1.0f);
    // Zero passes the setter's check, though init() reports it; the step then adds nothing.
    changer.speed(0.0f);
    changer.update(1.0f);
    EXPECT_EQ(changer.current_, Vector2(0, 0));
}

TEST_F(ValueChangerTest, OneComponentIsStoredAsFloatBits)
{
    ValueChanger<Vector1> changer(Vector1(1.5f), Vector1(3.0f), 2.0f);
    TiXmlElement archive("archive");
    SerializeArchiveXmlSaving saving(&archive);
    changer.serialize(saving);
    const TiXmlElement* first = archive.FirstChildElement();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->Value(), "int");
    // 1.5f is 0x3FC00000 in IEEE 754 single precision, or 1069547520 in decimal.
    EXPECT_STREQ(first->Attribute("value"), "1069547520");

    ValueChanger<Vector1> loaded(Vector1(0.0f), Vector1(1.0f), 1.0f);
    SerializeArchiveXmlLoading loading(&archive);
    loaded.serialize(loading);
    EXPECT_EQ(loaded.current_.x, 1.5f);
    EXPECT_EQ(loaded.target_.x, 3.0f);
    EXPECT_EQ(loaded.direction_.x, 1.0f);
    EXPECT_EQ(loaded.speed_, 2.0f);
}

TEST_F(ValueChangerTest, VectorsAreStoredAsNestedObjects)
{
    ValueChanger<Vector2> changer(Vector2(1, 2), Vector2(4, 6), 5.0f);
    // Moves 2.5 along (0.6, 0.8) to about (2.5, 4), so the saved value differs from the start.
    changer.update(0.5f);
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving saving(bytes, 1024, used);
    changer.serialize(saving);
    // Three nested vectors of two tagged floats, then the tagged speed.
    EXPECT_EQ(used, 3 * (8 + 2 * 8) + 8u);

    ValueChanger<Vector2> loaded(Vector2(), Vector2(1, 1), 1.0f);
    SerializeArchiveBinVecLoading loading(bytes);
    loaded.serialize(loading);
    EXPECT_EQ(loaded.current_, changer.current_);
    EXPECT_EQ(loaded.target_, changer.target_);
    EXPECT_EQ(loaded.direction_, changer.direction_);
    EXPECT_EQ(loaded.speed_, 5.0f);
}
}
