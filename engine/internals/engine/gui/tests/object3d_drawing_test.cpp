// An imported COLLADA quad drawn by an Object3d, read back from the device.
// The render world comes from the environment of object3d_test.cpp.
#include "engine/internals/engine/gui/object3d.h"
#include "engine/internals/engine/gui/tests/gui_test_support.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/engine/tests/render_test_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace DrawingTest;
using namespace GuiTest;

namespace
{
// Red as RGB without alpha, the form in which pixels are compared; the texture adds the alpha byte
// itself.
constexpr uint32_t kRed = 0xFF0000u;

// A Y-up quad 200 by 200 around its node; texture columns 0 and 1 of 4 are
// transparent, so its left half shows the background.
constexpr const char* kQuadDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Y_UP</up_axis></asset>
  <library_images><image id="holesImage"><init_from>../pics/holes.tga</init_from></image></library_images>
  <library_effects>
    <effect id="quadEffect"><profile_CG><include sid="i" url="../materials/quad_tex.cgfx"/></profile_CG></effect>
  </library_effects>
  <library_materials>
    <material id="quadMaterial">
      <instance_effect url="#quadEffect">
        <setparam ref="holesSurface"><surface type="2D"><init_from>holesImage</init_from></surface></setparam>
        <setparam ref="textureDiffuse"><sampler2D><source>holesSurface</source></sampler2D></setparam>
      </instance_effect>
    </material>
  </library_materials>
  <library_geometries>
    <geometry id="quad">
      <mesh>
        <source id="quad-positions">
          <float_array id="quad-positions-array" count="12">-100 -100 0  100 -100 0  100 100 0  -100 100 0</float_array>
          <technique_common>
            <accessor source="#quad-positions-array" count="4" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <source id="quad-uvs">
          <float_array id="quad-uvs-array" count="8">0 0  1 0  1 1  0 1</float_array>
          <technique_common>
            <accessor source="#quad-uvs-array" count="4" stride="2">
              <param name="S" type="float"/><param name="T" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="quad-vertices"><input semantic="POSITION" source="#quad-positions"/></vertices>
        <triangles count="2">
          <input semantic="VERTEX" source="#quad-vertices" offset="0"/>
          <input semantic="TEXCOORD" source="#quad-uvs" offset="1" set="0"/>
          <p>0 0 1 1 2 2  0 0 2 2 3 3</p>
        </triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene">
      <node id="Quad" name="Quad">
        <instance_geometry url="#quad">
          <bind_material><technique_common><instance_material symbol="m" target="#quadMaterial"/></technique_common></bind_material>
        </instance_geometry>
      </node>
    </visual_scene>
  </library_visual_scenes>
</COLLADA>
)";

// Puts the scene and its texture in place before a test loads a layout. The folders matter: the
// document in scenes/ refers to its image as ../pics/holes.tga.
class Object3dDrawingTest : public LayoutTest
{
protected:
    Object3dDrawingTest()
    {
        write("scenes/quad.dae", kQuadDocument);
        // The transparent texels are white, so a draw that ignored alpha would show white instead
        // of the black background. The colour depends on x alone, which makes the row order of the
        // image irrelevant.
        const std::vector<uint8_t> tga =
            TestImages::encodeArgbTga(4, 4, [](int x, int) { return x < 2 ? 0x00FFFFFFu : 0xFF000000u | kRed; });
        // Built from iterators, so zero bytes in the binary image do not cut the string short.
        write("pics/holes.tga", std::string(tga.begin(), tga.end()));
    }
};

// Draws one frame, compares a grid of its pixels with a computed picture, then asks the widget's
// hit test about both halves.
TEST_F(Object3dDrawingTest, ImportedQuadShowsThroughItsTransparentTexels)
{
    // The node sits at (512,384), so the 200 by 200 quad covers x 412 to 612 and y 284 to 484 in
    // layout units.
    write("menu.gui", R"(<gui><object3d id="obj"><position x="512" y="384"/>
      <scenes><scene src="/scenes/quad.dae"/></scenes></object3d></gui>)");
    std::unique_ptr<Gui::GuiManager> manager = load("/menu.gui");
    ASSERT_TRUE(manager);
    manager->update(0.0f);
    const std::shared_ptr<SceneCaptureStage> picture = drawFrame(manager->getScene());

    // Logical pixels of the layout onto the window's pixels.
    const RenderWnd& window = RenderTestWorld::window();
    // The window may differ in size from the layout's fixed area, so sample points are chosen in
    // layout units and scaled to window pixels only when they are read.
    const float sx = float(window.getLogicalWidth()) / float(Gui::GuiManager::kWidth);
    const float sy = float(window.getLogicalHeight()) / float(Gui::GuiManager::kHeight);
    // Gives the colour wanted at a layout position, or nothing where blending makes the colour
    // uncertain. Four texture columns over 200 units make each 50 wide, so the centres of columns
    // 1 and 2 lie at dx -25 and 25; the skipped band of 30 to either side covers the mix between
    // them.
    const auto expected = [](int x, int y) -> std::optional<uint32_t> {
        const int dx = x - 512;
        const int dy = y - 384;
        // Edges of the quad and of its transparent half blend; they are not compared.
        if (std::abs(std::abs(dx) - 100) <= 4 || std::abs(std::abs(dy) - 100) <= 4 || std::abs(dx) <= 30)
            return std::nullopt;
        // Red is expected only in the right half: x 560 gives dx 48 and red, x 464 gives dx -48
        // and the black background, as does a point outside the quad.
        return std::abs(dx) < 100 && std::abs(dy) < 100 && dx > 0 ? kRed : 0u;
    };
    int compared = 0;
    // The grid reaches beyond the quad on all four sides, so a quad drawn too large or in the
    // wrong place is noticed too.
    for (int y = 250; y < 520; y += 6)
        for (int x = 380; x < 650; x += 6)
            if (const std::optional<uint32_t> rgb = expected(x, y))
            {
                const uint32_t actual = picture->rgbAt(uint32_t(float(x) * sx), uint32_t(float(y) * sy));
                EXPECT_TRUE(closeRgb(actual, *rgb)) << std::hex << actual << " at " << std::dec << x << "," << y;
                ++compared;
            }
    // Guards against a loop that skips nearly everything. The grid has 45 by 45 points; the
    // skipped edges and middle band take 15 columns and 3 rows, which leaves 30 * 42 = 1260
    // comparisons.
    EXPECT_GT(compared, 1000);

    // The same quad answers the hit test only where it is drawn solid.
    manager->getScene().getOrthoCamera()->updateView(float(Gui::GuiManager::kWidth) / float(Gui::GuiManager::kHeight));
    // The cast is to a reference, so a widget of another class throws std::bad_cast instead of
    // yielding a null pointer.
    const auto& widget = dynamic_cast<Gui::Object3d&>(*manager->getRootWidget().findWidget("obj", false));
    // Both points are at the height of the node, 100 units to either side of it: the first on the
    // side of the red half, the second on the side of the transparent one.
    EXPECT_TRUE(widget.isPointInside(512 + 100, 384));
    EXPECT_FALSE(widget.isPointInside(512 - 100, 384));
}
}
