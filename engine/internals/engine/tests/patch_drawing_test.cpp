/*
 * Draws 2D patches into a captured frame and compares pixels with values worked out by hand. One
 * test covers the alpha set per vertex, the size scale, the pivot and the alpha of the whole
 * patch. The other repeats a fade over several frames to show that it multiplies the patch alpha
 * without changing the stored value. In both, the scene is updated before it is drawn, and
 * comparisons allow a small tolerance for rounding.
 */
#include "engine/internals/animation/animation_constant.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/scene_patch2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace DrawingTest;

// Counts (and reports the first few) pixels of the area that differ from expected(x, y).
int wrongPixels(const SceneCaptureStage& frame, int left, int top, int right, int bottom,
                const std::function<uint32_t(int, int)>& expected)
{
    // The right and bottom edges are exclusive. The counter goes up for each mismatch, but
    // messages stop after eight, so a badly wrong frame does not flood the output. The failures
    // are non-fatal, which lets the scan finish.
    int wrong = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!closeRgb(frame.rgbAt(x, y), expected(x, y)) && wrong++ < 8)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << frame.rgbAt(x, y)
                              << ", expected " << expected(x, y);
    return wrong;
}

TEST(PatchDrawingTest, VertexAlphasFadeThePictureAcrossItsCells)
{
    // Green on the left half, white on the right.
    auto texture = RenderTestWorld::makeTexture(
        "test/patch_halves", 64, 32, [](uint32_t x, uint32_t) { return x < 32 ? 0xFF00FF00u : 0xFFFFFFFFu; });
    auto white = RenderTestWorld::makeTexture("test/patch_white", 64, 32, [](uint32_t, uint32_t) { return ~0u; });
    Scene2d scene("patch", RenderTestWorld::window());

    // Two cells of 128 by 64: opaque at both sides, clear down the middle.
    ScenePatch2d* faded = scene.createPatch2d("faded", 2, 1, 1.0f);
    scene.getWorld().attachChild(*faded);
    faded->setTexture(white->createInst().get());
    // The 64 by 32 texture doubled covers 128 by 64 pixels, so the patch spans x 100 to 227 with
    // the middle vertices at 164.
    faded->setSizeScale(2.0f);
    faded->setPosition({100.0f, 100.0f, 0.0f});
    // Two cells across have three columns of vertices, numbered 0 to 2; column 1 is the middle
    // one, cleared here in both rows.
    faded->setVertexAlpha(1, 0, 0.0f);
    faded->setVertexAlpha(1, 1, 0.0f);

    // One cell, pivot in the middle, at half patch alpha.
    ScenePatch2d* half = scene.createPatch2d("half", 1, 1, 1.0f);
    scene.getWorld().attachChild(*half);
    half->setTexture(texture->createInst().get());
    half->setPivot({32.0f, 16.0f});
    // The pivot lands on this position, so the top left corner is at 432 - 32 = 400 and 116 - 16 =
    // 100.
    half->setPosition({432.0f, 116.0f, 0.0f});
    half->setPatchAlpha(0.5f);

    scene.update(0.0f);
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(scene);

    // The area reaches past the patch on all sides, so anything drawn outside its edges counts as
    // wrong too.
    EXPECT_EQ(wrongPixels(*frame, 90, 90, 240, 180,
                          [](int x, int y) {
                              if (x < 100 || x >= 228 || y < 100 || y >= 164)
                                  return 0u;
                              // Pixel centres: alpha falls linearly to the middle column and rises again.
                              const float u = (float(x - 100) + 0.5f) / 64.0f;
                              // At x = 100, u is 0.5 / 64 and alpha about 0.99; at x = 163 it is
                              // down to about 0.01, and from 164 on it climbs again.
                              const float alpha = u < 1.0f ? 1.0f - u : u - 1.0f;
                              return blendOverBlack(0xFFFFFFu, alpha);
                          }),
              0);
    EXPECT_EQ(wrongPixels(*frame, 390, 90, 480, 140,
                          [](int x, int y) {
                              if (x < 400 || x >= 464 || y < 100 || y >= 132)
                                  return 0u;
                              // Half alpha is 127.5 in bytes, cut to 127. The colour changes at x
                              // = 432, where the texture's column 32 falls.
                              return blendOverBlack(x < 432 ? 0x00FF00u : 0xFFFFFFu, 127.0f / 255.0f);
                          }),
              0);
}

TEST(PatchDrawingTest, AFadeScalesThePatchAlphaWithoutWearingItDown)
{
    auto white = RenderTestWorld::makeTexture("test/patch_fade", 32, 32, [](uint32_t, uint32_t) { return ~0u; });
    // The patch covers 100 to 131 in both directions, so this pixel lies well inside it. The
    // texture is white, so one colour channel is enough.
    const auto brightness = [](const SceneCaptureStage& frame) { return int(frame.rgbAt(116, 116) & 0xFF); };
    const int half = int(blendOverBlack(0xFFFFFFu, 127.0f / 255.0f) & 0xFF);
    // Patch alpha 0.5 times fade 0.5 is 0.25, or 63.75 in bytes, cut to 63.
    const int quarter = int(blendOverBlack(0xFFFFFFu, 63.0f / 255.0f) & 0xFF);
    // An opacity animation on the additive layer, and a factor set between
    // the update and the drawing, as the inventory bar sets it.
    for (const bool byAnimation : {true, false})
    {
        SCOPED_TRACE(byAnimation ? "animated fade" : "fade set before drawing");
        // A new scene for each case keeps the fade of the first from reaching the second.
        Scene2d scene("patch_fade", RenderTestWorld::window());
        ScenePatch2d* patch = scene.createPatch2d("faded", 1, 1, 1.0f);
        scene.getWorld().attachChild(*patch);
        patch->setTexture(white->createInst().get());
        patch->setPosition({100.0f, 100.0f, 0.0f});
        patch->setPatchAlpha(0.5f);
        SceneNodeAnimationSetPtr fade = new SceneNodeAnimationSet(CrcString("fade"));
        fade->addAnimation(new AnimationConstant<float>(0.5f), 1, true, 0.0f, 1.0f,
                           &SceneNodeRenderableOpacityAnimationApplier::instance());
        if (byAnimation)
            patch->getAnimationController().addAnimationSet(fade->createInst(*patch, nullptr), 1.0f);

        // Several frames are needed to notice a fade that builds up: a second halving would give
        // about 31, far outside the tolerance of 3.
        for (int frame = 0; frame < 6; ++frame)
        {
            scene.update(1.0f / 60.0f);
            // Set again in every frame, after the update and before the drawing.
            if (!byAnimation)
                patch->setRenderableOpacityAdditionRecursive(0.5f);
            EXPECT_NEAR(brightness(*drawFrame(scene)), quarter, 3) << "frame " << frame;
        }
        EXPECT_EQ(patch->getPatchAlpha(), 0.5f);

        patch->getAnimationController().removeAllAnimationSets();
        // In the second case no animation set was attached, so the update itself has to drop the
        // factor left from the last frame for the patch to return to half brightness.
        scene.update(1.0f / 60.0f);
        EXPECT_NEAR(brightness(*drawFrame(scene)), half, 3) << "after the fade";
    }
}
}
