/*
 * Renders a straight horizontal bolt and checks the picture's pixels. A shared helper builds the
 * bolt with a curve that stays at zero, so the place of the strip is known in advance. The first
 * test puts a plain white texture on it and compares a whole rectangle with a computed fade; the
 * second keeps the bolt's own texture and samples a few columns.
 */
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
using namespace DrawingTest;

constexpr float kX0 = 352.0f; // source
constexpr float kX1 = 672.0f; // target: 32 sections of 10, each where it belongs
constexpr float kY = 384.0f;
// The distance from the centre line to either edge, so the strip covers y from 374 to 394.
constexpr float kWidth = 10.0f;

// A straight bolt (a flat curve at 0) from (kX0, kY) to (kX1, kY).
Lightning& straightBolt(Scene2d& scene)
{
    Lightning* bolt = Lightning::create(scene, {0.0f, 0.0f, 0.5f, -1.0f, 1.0f}, CrcString("bolt"));
    scene.getWorld().attachChild(*bolt);
    bolt->setSource({kX0, kY});
    bolt->setTarget({kX1, kY});
    bolt->setWidth(kWidth);
    // Keeps the texture offset from being redrawn as time passes.
    bolt->setFlickerSpeed(0.0f);
    bolt->refresh();
    return *bolt;
}

// The strip's alpha at x: 0 at both ends, 1 from one section in.
float alongAlpha(float x)
{
    // The nearer end decides: x = 357 is 5 from the source and gives 0.5; from 362 to 662 the
    // result is 1.
    return std::clamp(std::min(x - kX0, kX1 - x) / 10.0f, 0.0f, 1.0f);
}

TEST(LightningDrawingTest, AStraightBoltInWhiteFadesInAndOutOverOneSectionAtEachEnd)
{
    // Must exist before the bolt is created, since that draws random numbers.
    ScriptedRandom random{0};
    Scene2d scene("lightning", RenderTestWorld::window());
    Lightning& bolt = straightBolt(scene);
    const auto white = RenderTestWorld::makeTexture("test/white", 8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    bolt.setTexture(white->createInst().get());

    const auto picture = drawFrame(scene);
    int compared = 0;
    for (uint32_t y = uint32_t(kY) - 16; y < uint32_t(kY) + 16; ++y)
    {
        // The 2D camera puts pixel centres on whole scene units.
        const float dy = std::abs(float(y) - kY);
        // The offsets are whole numbers, so this skips just rows 374 and 394, whose pixel centres
        // lie right on an edge.
        if (std::abs(dy - kWidth) < 1.0f)
            continue; // the strip's edges
        for (uint32_t x = uint32_t(kX0) - 16; x < uint32_t(kX1) + 16; ++x)
        {
            const float cx = float(x);
            if (std::abs(cx - kX0) < 1.0f || std::abs(cx - kX1) < 1.0f)
                continue;
            const float alpha = dy < kWidth ? alongAlpha(cx) : 0.0f;
            const uint32_t expected = blendOverBlack(0xFFFFFF, alpha);
            ASSERT_TRUE(closeRgb(picture->rgbAt(x, y), expected)) << std::hex << picture->rgbAt(x, y) << " instead of "
                                                                  << expected << std::dec << " at " << x << "," << y;
            ++compared;
        }
    }
    // After the skips 30 rows of 350 columns remain, 10500 pixels; the check fails if the loops
    // pass over too many.
    EXPECT_GT(compared, 10000);
}

TEST(LightningDrawingTest, TheSampleTextureGlowsInTheMiddleAndFadesTowardsTheEdges)
{
    ScriptedRandom random{0};
    Scene2d scene("lightning", RenderTestWorld::window());
    straightBolt(scene);
    const auto picture = drawFrame(scene);
    for (const float x : {400.0f, 512.0f, 600.0f})
    {
        const auto core = picture->channelsAt(uint32_t(x), uint32_t(kY));
        // 6 from the centre is still inside the strip, while kWidth + 4 = 14 below is outside it.
        const auto edge = picture->channelsAt(uint32_t(x), uint32_t(kY + 6));
        EXPECT_GT(core[0], 140) << x;
        EXPECT_EQ(core[0], core[2]) << "a white core at " << x;
        EXPECT_LT(edge[0], 40) << x;
        EXPECT_GT(edge[2], edge[0]) << "a blue glow at " << x;
        EXPECT_EQ(picture->rgbAt(uint32_t(x), uint32_t(kY + kWidth + 4)), 0u) << x;
    }
    EXPECT_EQ(picture->rgbAt(uint32_t(kX0) - 4, uint32_t(kY)), 0u);
    EXPECT_EQ(picture->rgbAt(uint32_t(kX1) + 4, uint32_t(kY)), 0u);
}
} // namespace
