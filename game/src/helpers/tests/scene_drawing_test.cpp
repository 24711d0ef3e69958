// A small scene file of sprites, a patch and a text, loaded and drawn for
// real on the headless device, its pixels read back.
#include "game/src/helpers/scene_loader.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace DrawingTest;

// Sprites of the white picture tinted by their colour, one rotated about its
// centre and one half transparent, a patch and a text over black.
const char* const DrawnScene = R"(<scene>
  <object2d name="red">
    <texture src="/common/white.png"/>
    <size width="40" height="30"/>
    <position x="10" y="10"/>
    <color value="FFFF0000"/>
  </object2d>
  <object2d name="turned">
    <texture src="/common/white.png"/>
    <size width="40" height="20"/>
    <pivot x="20" y="10"/>
    <rotationZ degrees="90"/>
    <position x="100" y="30"/>
    <color value="FF00FF00"/>
  </object2d>
  <object2d name="faint">
    <texture src="/common/white.png"/>
    <size width="20" height="20"/>
    <position x="150" y="10"/>
    <alpha value="0.5"/>
  </object2d>
  <object2d name="hidden">
    <texture src="/common/white.png"/>
    <size width="20" height="20"/>
    <position x="150" y="40"/>
    <visible value="0"/>
  </object2d>
  <patch2d name="patch">
    <discretization segments_x="1" segments_y="1"/>
    <vertex_alpha default="1"/>
    <position x="200" y="10"/>
    <texture src="/common/white.png"/>
    <size width="30" height="30"/>
  </patch2d>
  <text name="label">
    <position x="260" y="60"/>
    <font src="/engine/fonts/system"/>
    <color text="FFFFFFFF"/>
    <string localize="0">HH</string>
  </text>
</scene>)";

// The pixels of the area that differ from expected(x, y), the first few reported.
int wrongPixels(const SceneCaptureStage& frame, int left, int top, int right, int bottom,
                const std::function<uint32_t(int, int)>& expected)
{
    int wrong = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!closeRgb(frame.rgbAt(x, y), expected(x, y)) && wrong++ < 8)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << frame.rgbAt(x, y)
                              << ", expected " << expected(x, y);
    return wrong;
}

std::function<uint32_t(int, int)> rectangle(int left, int top, int right, int bottom, uint32_t rgb)
{
    return [=](int x, int y) { return x >= left && x < right && y >= top && y < bottom ? rgb : 0u; };
}

TEST(SceneDrawingTest, ALoadedSceneDrawsWhatItsFileSays)
{
    LogCapture::instance().clear();
    MountedScratch scratch;
    scratch.write("drawn.scn", DrawnScene);
    const std::unique_ptr<Scene2d> scene =
        Helpers::createSceneFromXml("/scratch/drawn.scn", "drawn", RenderTestWorld::window());
    EXPECT_TRUE(loggedErrors(LogCapture::instance()).empty());
    scene->update(0.0f);
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(*scene);

    EXPECT_EQ(wrongPixels(*frame, 0, 0, 60, 50, rectangle(10, 10, 50, 40, 0xFF0000u)), 0);
    // 40 by 20 turned a quarter about its centre (100, 30): 20 wide, 40 high;
    // the half-texel shift of the quad turns with it, one pixel to the right.
    EXPECT_EQ(wrongPixels(*frame, 85, 5, 115, 55, rectangle(91, 10, 111, 50, 0x00FF00u)), 0);
    EXPECT_EQ(wrongPixels(*frame, 140, 0, 180, 70, rectangle(150, 10, 170, 30, blendOverBlack(0xFFFFFFu, 0.5f))), 0);
    EXPECT_EQ(wrongPixels(*frame, 190, 0, 240, 50, rectangle(200, 10, 230, 40, 0xFFFFFFu)), 0);

    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 260; x < 320; ++x)
            lit += frame->rgbAt(x, y) != 0u;
    EXPECT_GT(lit, 20) << "the text drew nothing";
    EXPECT_EQ(wrongPixels(*frame, 240, 0, 260, 100, [](int, int) { return 0u; }), 0) << "the text starts at its x";
}
}
