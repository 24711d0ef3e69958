// The coil's reach, plug angle, strip sag and lamp fades, without a scene.
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/coil_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace CoilGeometryTests
{
using namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil;

// The fast normalisation is good to about two thousandths.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The last case works out as 46 / 50 = 0.92 of the way: 30 * 0.92 = 27.6 across and 40 * 0.92 =
// 36.8 deep.
TEST(CoilGeometryTest, APlugReachesAtMost46FromItsStartCleat)
{
    const Vector3 start(100.0f, 100.0f, 0.0f);
    const struct
    {
        const char* name;
        Vector3 target;
        Vector3 plug;
    } cases[] = {
        {"within reach", Vector3(120.0f, 110.0f, 0.0f), Vector3(120.0f, 110.0f, 0.0f)},
        {"exactly at the reach", Vector3(146.0f, 100.0f, 0.0f), Vector3(146.0f, 100.0f, 0.0f)},
        {"beyond, pulled in along the line", Vector3(100.0f, 200.0f, 0.0f), Vector3(100.0f, 146.0f, 0.0f)},
        // 30 across and 40 deep: 50 away.
        {"the depth counts", Vector3(130.0f, 100.0f, 40.0f), Vector3(127.6f, 100.0f, 36.8f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An error of two thousandths in the direction grows to 46 * 0.002 = 0.092 at the full
        // reach, just inside this tolerance.
        expectNear(reachTowards(start, c.target), c.plug, 0.1f);
    }
}

// Compares the turned x axis with the wire's direction rather than the quaternion's parts, because
// a quaternion and its negative turn alike. The plug at (10, 40) shows it: the angle comes out as
// -270 degrees, so z and w are both about -0.707 instead of 0.707.
TEST(CoilGeometryTest, APlugPointsAlongItsWire)
{
    const Vector3 start(10.0f, 10.0f, 0.0f);
    for (const Vector3& plug : {Vector3(30.0f, 10.0f, 0.0f), Vector3(10.0f, 40.0f, 0.0f), Vector3(-5.0f, -5.0f, 0.0f)})
    {
        Vector3 along = plug - start;
        along.normalizeFast();
        expectNear(plugRotation(start, plug).rotate(Math::axisX), along, 0.01f);
    }
    // To the right the angle is exactly pi - pi, so here the parts can be checked directly.
    const Quaternion right = plugRotation(start, Vector3(30.0f, 10.0f, 0.0f));
    EXPECT_NEAR(right.z, 0.0f, 1e-6f);
    EXPECT_NEAR(right.w, 1.0f, 1e-6f);
}

// The start is the origin, so the expected ends read as offsets along the wire. In the case 4 long
// the bend is at (45.83, 2) and the end at (0, -6); the step between them, (-45.83, -8) over its
// length 46.52, gives the tangent (-0.985, -0.172).
TEST(CoilGeometryTest, TheStripSagsMoreTheShorterTheWire)
{
    const Vector3 start(0.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        Vector3 plug;
        Vector3 firstTangent;
        Vector3 secondEnd;
        Vector3 secondTangent;
    } cases[] = {
        {"at the full reach: straight, 10 short of the plug", Vector3(46.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
         Vector3(36.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)},
        // Rounding past the reach: the root of a negative number would be no number.
        {"a hair past the reach: straight", Vector3(46.001f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
         Vector3(36.001f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)},
        // k = 2 sqrt(529 - 100) = 41.42 toward -y from (10, 0).
        {"20 to the right: sags toward -y", Vector3(20.0f, 0.0f, 0.0f), Vector3(0.2346f, -0.9721f, 0.0f),
         Vector3(10.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)},
        // k = 2 sqrt(529 - 4) = 45.83 toward +x from (0, 2).
        {"closer than the gap: the end lies behind the start", Vector3(0.0f, 4.0f, 0.0f),
         Vector3(0.999f, 0.0436f, 0.0f), Vector3(0.0f, -6.0f, 0.0f), Vector3(-0.9851f, -0.172f, 0.0f)},
        {"on its start cleat: collapsed", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f),
         Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const StripEnds ends = stripEnds(start, c.plug);
        // The start and both scales are passed through without arithmetic, so they are compared
        // exactly.
        EXPECT_EQ(ends.first.position, start);
        EXPECT_EQ(ends.first.tangentScale, 46.0f);
        EXPECT_EQ(ends.second.tangentScale, 46.0f);
        expectNear(ends.first.tangent, c.firstTangent, 0.01f);
        // The end is a direction times a length, which multiplies the rounding of the direction,
        // so it gets ten times the tolerance of the unit tangents.
        expectNear(ends.second.position, c.secondEnd, 0.1f);
        expectNear(ends.second.tangent, c.secondTangent, 0.01f);
    }
}

// The history of one fade: entry i of red and green is the look after frame i, and soundFrames
// lists the frames that answered true.
struct Fade
{
    std::vector<LampLook> red;
    std::vector<LampLook> green;
    std::vector<int> soundFrames;
};

// The looks are taken by value and carried from frame to frame here, so the caller's are
// untouched. They are recorded after the step: a red picture starting at 1 shows 0.9 in entry 0.
Fade run(bool powered, LampLook red, LampLook green, int frames)
{
    Fade fade;
    for (int frame = 0; frame < frames; ++frame)
    {
        if (fadeLampPair(powered, red, green))
            fade.soundFrames.push_back(frame);
        fade.red.push_back(red);
        fade.green.push_back(green);
    }
    return fade;
}

// Red fades out a tenth a frame, then green comes in a tenth a frame and
// clicks once when full.
TEST(CoilGeometryTest, AContactGainingPowerTurnsItsLampFromRedToGreenAndClicksOnce)
{
    // Twice the frames a full change needs, so a second click after the lamp is full would be
    // caught.
    const Fade fade = run(true, {1.0f, true}, {0.0f, false}, 40);
    ASSERT_EQ(fade.soundFrames.size(), 1u);
    const int click = fade.soundFrames.front();
    // Ten frames or so each way.
    EXPECT_GE(click, 18);
    EXPECT_LE(click, 22);
    EXPECT_EQ(fade.green[click], (LampLook{1.0f, true}));
    EXPECT_EQ(fade.red[click], (LampLook{0.0f, false}));
    // Starts at 1 because each frame is compared with the one before.
    for (int frame = 1; frame < 40; ++frame)
    {
        EXPECT_LE(fade.red[frame].alpha, fade.red[frame - 1].alpha) << frame;
        EXPECT_TRUE(!fade.green[frame].visible || !fade.red[frame].visible) << "never both at once: " << frame;
    }
    EXPECT_NEAR(fade.red[0].alpha, 0.9f, 1e-6f);
    EXPECT_EQ(fade.green.back(), (LampLook{1.0f, true}));
}

// The same fade with the pictures exchanged; the red one becoming full answers false, so no frame
// is listed.
TEST(CoilGeometryTest, LosingPowerRunsTheOtherWayWithoutASound)
{
    const Fade fade = run(false, {0.0f, false}, {1.0f, true}, 40);
    EXPECT_TRUE(fade.soundFrames.empty());
    EXPECT_EQ(fade.red.back(), (LampLook{1.0f, true}));
    EXPECT_EQ(fade.green.back(), (LampLook{0.0f, false}));
}

TEST(CoilGeometryTest, PowerGainedDuringARedFadeInFadesTheRedOutFromWhereItIs)
{
    const Fade fade = run(true, {0.5f, true}, {0.0f, false}, 40);
    // The red goes 0.4, 0.3, 0.2, 0.1 over frames 0 to 3, so the green is still hidden at frame 3.
    EXPECT_NEAR(fade.red[0].alpha, 0.4f, 1e-6f);
    EXPECT_FALSE(fade.green[3].visible);
    EXPECT_EQ(fade.soundFrames.size(), 1u);
}

// The picture that would fade is hidden and the other is already full, so neither branch changes
// anything: a steady lamp neither flickers nor clicks again.
TEST(CoilGeometryTest, AnUnchangedContactKeepsItsLamp)
{
    const Fade lit = run(true, {0.0f, false}, {1.0f, true}, 5);
    EXPECT_TRUE(lit.soundFrames.empty());
    EXPECT_EQ(lit.green.back(), (LampLook{1.0f, true}));
    const Fade dark = run(false, {1.0f, true}, {0.0f, false}, 5);
    EXPECT_EQ(dark.red.back(), (LampLook{1.0f, true}));
    EXPECT_EQ(dark.green.back(), (LampLook{0.0f, false}));
}
}
