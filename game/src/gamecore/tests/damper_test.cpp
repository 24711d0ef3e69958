// The spring damper: long frames are cut into small steps, and the one-float
// and three-component dampers move alike.
#include "game/src/gamecore/damper.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Gamecore::Damper;

namespace
{
TEST(DamperTest, ALongFrameMovesAsItsSmallStepsDoAndStaysBounded)
{
    // Stiff enough that one explicit step of a whole second would fly off.
    const struct
    {
        float stiffness;
        float damping;
    } springs[] = {{1000.0f, 40.0f}, {100.0f, 20.0f}, {50.0f, 1.0f}};
    for (const auto& spring : springs)
    {
        SCOPED_TRACE(spring.stiffness);
        Damper<float> oneFrame(spring.stiffness, spring.damping, 1.0f);
        Damper<float> smallSteps(spring.stiffness, spring.damping, 1.0f);
        oneFrame.reset(0.0f, 10.0f);
        smallSteps.reset(0.0f, 10.0f);
        oneFrame.update(1.0f);
        float left = 1.0f;
        while (left > Damper<float>::kLargestStep)
        {
            smallSteps.update(Damper<float>::kLargestStep);
            left -= Damper<float>::kLargestStep;
        }
        smallSteps.update(left);
        EXPECT_NEAR(oneFrame.getPosition(), smallSteps.getPosition(), 1e-3f);
        EXPECT_LT(std::fabs(oneFrame.getPosition()), 30.0f);
    }
}

TEST(DamperTest, EachAxisOfTheVectorDamperMovesAsTheFloatDamper)
{
    Damper<float> x(100.0f, 5.0f, 2.0f);
    Damper<float> y(100.0f, 5.0f, 2.0f);
    Damper<Vector3> both(100.0f, 5.0f, 2.0f);
    x.reset(1.0f, -4.0f);
    y.reset(-2.0f, 6.0f);
    both.reset(Vector3(1.0f, -2.0f, 0.0f), Vector3(-4.0f, 6.0f, 0.0f));
    for (int frame = 0; frame < 30; ++frame)
    {
        x.update(0.05f);
        y.update(0.05f);
        both.update(0.05f);
        EXPECT_FLOAT_EQ(both.getPosition().x, x.getPosition());
        EXPECT_FLOAT_EQ(both.getPosition().y, y.getPosition());
        EXPECT_EQ(both.getPosition().z, 0.0f);
    }
}

TEST(DamperTest, RestsOnlyWhenBothSpeedAndDistanceAreSmall)
{
    const struct
    {
        const char* what;
        float position;
        float startVelocity;
        bool resting;
    } cases[] = {
        {"on the target and still", 5.0f, 0.0f, true},
        {"on the target but moving", 5.0f, 0.2f, false},
        {"still but away from the target", 5.2f, 0.0f, false},
        {"within the threshold both ways", 5.05f, 0.05f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Damper<float> damper(100.0f, 20.0f, 1.0f, c.startVelocity);
        damper.reset(c.position, 5.0f);
        EXPECT_EQ(damper.isResting(0.01f), c.resting);
    }
}

// The stability test agrees with the steps themselves: springs on either side
// of k h^2 + 2 c h = 4 m, and at the edges k = 0 and c = 0, run for 100 s.
TEST(DamperTest, SettlesExactlyWhenItsStepsComeToRest)
{
    const struct
    {
        float stiffness;
        float damping;
        float mass;
        bool settles;
    } springs[] = {
        {120.0f, 14.0f, 1.0f, true},                                 // the sample's
        {1.0f, 1.0f, 1.0f, true},                                    // the default
        {1e30f, 1e30f, 1e30f, true},   {3000.0f, 10.0f, 1.0f, true}, // stiffness alone decides
        {3400.0f, 10.0f, 1.0f, false}, {100.0f, 58.0f, 1.0f, true},  // damping alone decides
        {100.0f, 62.0f, 1.0f, false},  {10.0f, 59.0f, 1.0f, true},
        {10.0f, 61.0f, 1.0f, false},   {2400.0f, 60.0f, 4.0f, true}, // mass allows more of both
        {7000.0f, 20.0f, 2.0f, false}, {0.0f, 10.0f, 1.0f, false},   // never pulled to its target
        {100.0f, 0.0f, 1.0f, false},                                 // swings for ever
        {100.0f, -1.0f, 1.0f, false},  {-5.0f, 10.0f, 1.0f, false},
    };
    for (const auto& spring : springs)
    {
        SCOPED_TRACE(testing::Message() << spring.stiffness << " " << spring.damping << " " << spring.mass);
        EXPECT_EQ(Damper<float>::settles(spring.stiffness, spring.damping, spring.mass), spring.settles);
        Damper<float> damper(spring.stiffness, spring.damping, spring.mass);
        damper.reset(1.0f, 0.0f);
        for (int step = 0; step < 3000; ++step)
            damper.update(Damper<float>::kLargestStep);
        EXPECT_EQ(damper.isResting(1e-6f), spring.settles) << damper.getPosition();
    }
}

// A stalled frame or a runaway time multiplier asks for years of motion: the
// call moves the spring as far as its longest update and warns.
TEST(DamperTest, AHugeTimeIsCutToTheLongestUpdateWithAWarning)
{
    const float times[] = {1e9f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
    for (const float dt : times)
    {
        SCOPED_TRACE(dt);
        LogCapture log;
        Damper<float> huge(100.0f, 1.0f, 1.0f);
        Damper<float> longest(100.0f, 1.0f, 1.0f);
        huge.reset(0.0f, 10.0f);
        longest.reset(0.0f, 10.0f);
        huge.update(dt);
        EXPECT_TRUE(log.contains("spring update of")) << testing::PrintToString(log.lines());
        log.clear();
        longest.update(Damper<float>::kLongestUpdate);
        EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
        EXPECT_EQ(huge.getPosition(), longest.getPosition());
        EXPECT_EQ(huge.getVelocity(), longest.getVelocity());
    }
}
}
