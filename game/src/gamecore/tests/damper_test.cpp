// The spring damper: long frames are cut into small steps, and the one-float
// and three-component dampers move alike.
#include "gamecore/damper.h"
#include "math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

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
}
