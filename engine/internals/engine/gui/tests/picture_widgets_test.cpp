// Images and progress indicators with real textures. The render world comes
// from the environment of renderable_widget_test.cpp in the same program.
#include "engine/internals/engine/gui/tests/gui_test_support.h"

#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace DrawingTest;
using namespace GuiTest;
using Gui::GuiManager;
using Gui::Image;
using Gui::ProgressIndicator;

namespace
{
// Colours without alpha, for comparison with captured pixels. The textures add 0xFF000000 to make
// them opaque.
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kBlue = 0x0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFu;

// Writes its pictures and the wrapping material in the constructor, so they exist before a test
// loads its layout.
class PictureWidgetsTest : public LayoutTest
{
protected:
    PictureWidgetsTest()
    {
        solid("pics/wide.tga", 100, 50);
        // Odd sizes show how an automatic pivot rounds: half of 101 by 51 must come out as (50,
        // 25).
        solid("pics/odd.tga", 101, 51);
        solid("pics/tile.tga", 64, 64);
        solid("pics/bar_red.tga", 32, 32, 0xFF000000u | kRed);
        solid("pics/bar_green.tga", 32, 32, 0xFF000000u | kGreen);
        // Quadrants of 8 texels: red, green over blue, white.
        picture("pics/quadrants.tga", 16, 16, [](int x, int y) {
            return 0xFF000000u | (y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
        });
        // Wrap addressing makes coordinates outside 0 to 1 repeat the texture. Point filtering
        // without mipmaps keeps the texel edges sharp, so the drawn pixels can be compared with
        // exact quadrant colours.
        write("materials/wrap.mat", R"(<material><samplers><sampler channel="0">
            <combine color="modulate" alpha="modulate"/>
            <args><color arg1="texture" arg2="color"/><alpha arg1="texture" arg2="color"/></args>
            <texture id="textureDiffuse"><address u="wrap" v="wrap"/><filter min="point" max="point" mip="none"/></texture>
        </sampler></samplers>
        <alphablend enabled="true" srcfactor="srcalpha" destfactor="invsrcalpha"/>
        <ztest enabled="false"/><zwrite enabled="false"/></material>)");
    }

    void picture(const std::string& name, uint16_t width, uint16_t height,
                 const std::function<uint32_t(int, int)>& argb)
    {
        const std::vector<uint8_t> bytes = TestImages::encodeArgbTga(width, height, argb);
        // Built from iterators rather than a C string, because the encoded image contains zero
        // bytes that would otherwise end the text early.
        write(name, std::string(bytes.begin(), bytes.end()));
    }

    void solid(const std::string& name, uint16_t width, uint16_t height, uint32_t argb = 0xFFFFFFFFu)
    {
        picture(name, width, height, [argb](int, int) { return argb; });
    }

    // Counts (and reports the first few) pixels of the area that differ from expected(x, y).
    static int wrongPixels(const SceneCaptureStage& frame, int left, int top, int right, int bottom,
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
};

TEST_F(PictureWidgetsTest, AutomaticPivotAndTilingCoordinatesFollowTheSize)
{
    // A pivot is half the size in whole pixels: a height of 21 gives 10. An automatic flag for one
    // axis sets the other to 0, so hcenter drops the y of 9. Tiling divides the size and the
    // negated offset by the texture size: 256 / 64 gives 4 repeats and an offset of 32 shifts by
    // -32 / 64, hence -0.5 to 3.5. With tiling off, the offset has no effect.
    const struct
    {
        const char* children;
        Vector2 pivot;
        Vector4 texCoords;
        float quadWidth;
    } cases[] = {
        {R"(<file src="pics/wide.tga"/><pivot auto="center"/>)", {50, 25}, {0, 0, 1, 1}, 100},
        {R"(<file src="pics/odd.tga"/><pivot auto="center"/>)", {50, 25}, {0, 0, 1, 1}, 101},
        {R"(<file src="pics/wide.tga"/><pivot auto="hcenter" x="7" y="9"/>)", {50, 0}, {0, 0, 1, 1}, 100},
        {R"(<file src="pics/wide.tga"/><pivot auto="vcenter"/>)", {0, 25}, {0, 0, 1, 1}, 100},
        {R"(<file src="pics/wide.tga"/><pivot x="7" y="9"/>)", {7, 9}, {0, 0, 1, 1}, 100},
        {R"(<file src="pics/wide.tga"/><size width="40" height="21"/><pivot auto="center"/>)",
         {20, 10},
         {0, 0, 1, 1},
         40},
        {R"(<file src="pics/tile.tga"/><size width="256" height="64"/><tiling enabled="1"/>)",
         {0, 0},
         {0, 0, 4, 1},
         256},
        {R"(<file src="pics/tile.tga"/><size width="256" height="64"/><tiling enabled="1" offset_x="32"/>)",
         {0, 0},
         {-0.5f, 0, 3.5f, 1},
         256},
        {R"(<file src="pics/tile.tga"/><tiling enabled="1" offset_x="16" offset_y="-32"/>)",
         {0, 0},
         {-0.25f, 0.5f, 0.75f, 1.5f},
         64},
        {R"(<file src="pics/tile.tga"/><size width="256"/><tiling enabled="0" offset_x="16"/>)",
         {0, 0},
         {0, 0, 1, 1},
         256},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.children);
        write("image.gui", std::string(R"(<gui><image id="picture">)") + c.children + "</image></gui>");
        const std::unique_ptr<GuiManager> manager = load("/image.gui");
        // The streamed message is evaluated just when the assertion fails, so front() is not
        // called on an empty list.
        ASSERT_TRUE(errors().empty()) << errors().front();
        manager->update(0.0f);
        manager->update(0.0f);
        auto& image = find<Image>(*manager, "picture");
        const SceneObject2d& quad = *image.getSceneNode().asObject2d();
        EXPECT_EQ(Vector2(float(image.getPivotX()), float(image.getPivotY())), c.pivot);
        // The pivot is checked twice, on the widget and on the quad it draws, to show that the
        // refresh passed it on.
        EXPECT_EQ(quad.getPivot(), c.pivot);
        EXPECT_EQ(quad.getTexCoords(), c.texCoords);
        EXPECT_EQ(quad.getWidth(), c.quadWidth);
        EXPECT_FALSE(image.needsRefresh());
    }
}

TEST_F(PictureWidgetsTest, ChangedTilingAndPivotFlagsTakeEffectAtTheNextRefresh)
{
    // Starts tiled with an offset of 32, so u would run from -0.5 to 3.5. The steps below have to
    // get rid of that shift.
    write("image.gui", R"(<gui><image id="picture"><file src="pics/tile.tga"/><size width="256" height="64"/>
        <tiling enabled="1" offset_x="32"/></image></gui>)");
    const std::unique_ptr<GuiManager> manager = load("/image.gui");
    manager->update(0.0f);
    auto& image = find<Image>(*manager, "picture");
    const SceneObject2d& quad = *image.getSceneNode().asObject2d();

    image.setTiling(false);
    manager->update(0.0f);
    EXPECT_EQ(quad.getTexCoords(), Vector4(0, 0, 1, 1));
    image.setTilingOffset(0, 0); // only stored while tiling is off
    EXPECT_FALSE(image.needsRefresh());
    // Turning tiling on again picks up the offset stored meanwhile: u starts at 0 and ends at 256
    // / 64 = 4, without the old shift of -0.5.
    image.setTiling(true);
    image.setAutoPivot(Image::AP_Center);
    manager->update(0.0f);
    EXPECT_EQ(quad.getTexCoords(), Vector4(0, 0, 4, 1));
    EXPECT_EQ(quad.getPivot(), Vector2(128, 32));
    // A new size alone recomputes both results, as the flags stay set: 128 / 64 = 2 repeats each
    // way and a pivot at half of 128.
    image.setSize(128, 128);
    manager->update(0.0f);
    EXPECT_EQ(quad.getTexCoords(), Vector4(0, 0, 2, 2));
    EXPECT_EQ(quad.getPivot(), Vector2(64, 64));
    // With tiling on, a changed offset does ask for a refresh, unlike the same call above while it
    // was off.
    image.setTilingOffset(-64, 0);
    EXPECT_TRUE(image.needsRefresh());
}

TEST_F(PictureWidgetsTest, TiledImageRepeatsItsTextureOnAWrappingMaterial)
{
    // Both images cover 64 by 32 pixels with a 16 by 16 texture and the same material. One must
    // repeat it 4 by 2 times, the other must enlarge each texel to 4 by 2 pixels, so tiling is the
    // difference under test.
    write("tiles.gui", R"(<gui>
        <image id="tiles"><position x="100" y="100"/><size width="64" height="32"/>
            <material src="materials/wrap.mat"/><file src="pics/quadrants.tga"/>
            <tiling enabled="1" offset_x="4" offset_y="4"/></image>
        <image id="stretched"><position x="300" y="100"/><size width="64" height="32"/>
            <material src="materials/wrap.mat"/><file src="pics/quadrants.tga"/></image>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/tiles.gui");
    ASSERT_TRUE(errors().empty()) << errors().front();
    manager->update(0.0f);
    manager->update(0.0f);
    const std::shared_ptr<SceneCaptureStage> frame = drawFrame(manager->getScene());

    // Mirrors the layout of quadrants.tga from the constructor; the two must be changed together.
    const auto quadrant = [](int u, int v) { return v < 8 ? (u < 8 ? kRed : kGreen) : (u < 8 ? kBlue : kWhite); };
    // Shifted right and down by 4, repeated every 16 texels.
    EXPECT_EQ(wrongPixels(*frame, 90, 90, 180, 140,
                          [&](int x, int y) {
                              // The compared area is larger than the image, so anything drawn
                              // outside its 64 by 32 pixels shows up as not black.
                              if (x < 100 || x >= 164 || y < 100 || y >= 132)
                                  return 0u;
                              // Adding 16 keeps the left operand of % from going negative. At x =
                              // 100 it gives (0 - 4 + 16) % 16 = 12, so the image starts inside a
                              // right-hand quadrant.
                              return quadrant((x - 100 - 4 + 16) % 16, (y - 100 - 4 + 16) % 16);
                          }),
              0);
    // Without tiling the texture is stretched once over the same size.
    EXPECT_EQ(
        wrongPixels(*frame, 300, 100, 364, 132, [&](int x, int y) { return quadrant((x - 300) / 4, (y - 100) / 2); }),
        0);
}

TEST_F(PictureWidgetsTest, BlendedProgressViewIsDrawnBetweenItsTwoViews)
{
    // At 250, a quarter of the way, x is 300 + 25 = 325, the width 20 + 0.25 * 40 = 30 and alpha
    // 0.25. The views give no height, so the picture's 32 pixels apply.
    write("bar.gui", R"(<gui>
        <progress id="bar"><views default="lerp">
            <view progress="0" src="pics/bar_red.tga" x="300" y="100" width="20" alpha="0"/>
            <view progress="1000" src="pics/bar_green.tga" x="400" y="100" width="60" alpha="1"/>
        </views><state progress="250"/></progress>
    </gui>)");
    const std::unique_ptr<GuiManager> manager = load("/bar.gui");
    ASSERT_TRUE(errors().empty()) << errors().front();
    auto& bar = find<ProgressIndicator>(*manager, "bar");
    const struct
    {
        uint32_t progress;
        int left;
        int width;
        uint32_t rgb;
        float alpha;
    } cases[] = {
        {250, 325, 30, kRed, 0.25f},
        {750, 375, 50, kGreen, 0.75f},
        {500, 350, 40, kGreen, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.progress);
        bar.setState(c.progress);
        manager->update(0.0f);
        manager->update(0.0f);
        const std::shared_ptr<SceneCaptureStage> frame = drawFrame(manager->getScene());
        // The area reaches past both views' own places, so a green bar left at 400 to 460 would be
        // counted as wrong.
        EXPECT_EQ(wrongPixels(*frame, 280, 90, 480, 150,
                              [&](int x, int y) {
                                  const bool inside = x >= c.left && x < c.left + c.width && y >= 100 && y < 132;
                                  return inside ? blendOverBlack(c.rgb, c.alpha) : 0u;
                              }),
                  0);
    }

    // Refreshes keep the picture on instead of putting a fresh one on each time.
    const TextureInst* shown = bar.getCore().getTexture();
    manager->update(0.0f);
    manager->update(0.0f);
    EXPECT_FALSE(bar.needsRefresh());
    EXPECT_EQ(bar.getCore().getTexture(), shown);
}
} // namespace
