/*
 * Checks that particle effects reach the screen as expected, by drawing real frames into a test
 * window and reading pixels back. The fixture writes a layout of motionless particles to a
 * temporary folder, mounts it, and builds a four-colour sheet, so each expected colour and edge
 * can be worked out by hand. Its helper places one effect in a scene and forces a chosen sheet
 * cell; a test then draws through the 2D scene or through a camera with a capturing stage. Other
 * tests cover emission under a hidden parent and the loading of a sample effect.
 */
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <physfs.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
using namespace DrawingTest;

// Particles that stay where they are born (at their node), 64 pixels wide,
// tinted (1, 0.5, 1), drawn with the 2D quad material.
constexpr const char* kStillLayout = R"(<?xml version="1.0" ?>
<particles_layout version="1">
  <world_emitting value="0" />
  <is_3D value="0" />
  <parameters>
    <parameter type="Vector3"><position x="0" y="0" /><name value="position" /><burstCollective value="0" />
      <distribution type="fixed_vector"><fixed_vector x="0" y="0" z="0" /></distribution></parameter>
    <parameter type="Vector3"><position x="0" y="0" /><name value="size" /><burstCollective value="0" />
      <distribution type="fixed_vector"><fixed_vector x="64" y="64" z="0" /></distribution></parameter>
    <parameter type="Vector3"><position x="0" y="0" /><name value="colour" /><burstCollective value="0" />
      <distribution type="fixed_vector"><fixed_vector x="1" y="0.5" z="1" /></distribution></parameter>
    <parameter type="Float"><position x="0" y="0" /><name value="alpha" /><burstCollective value="0" />
      <distribution type="fixed"><fixed value="1" /></distribution></parameter>
    <parameter type="Float"><position x="0" y="0" /><name value="age" /><burstCollective value="0" />
      <distribution type="fixed"><fixed value="0" /></distribution></parameter>
  </parameters>
  <modifiers />
  <functions>
    <function type="Distribution"><position x="0" y="0" /><distribution type="fixed"><fixed value="0" /></distribution></function>
    <function type="Distribution"><position x="0" y="0" /><distribution type="fixed"><fixed value="100" /></distribution></function>
  </functions>
  <generator type="Generator"><position x="0" y="0" />
    <phase_distribution type="fixed"><fixed value="0" /></phase_distribution>
    <time_distribution type="fixed"><fixed value="0.1" /></time_distribution>
    <burst_distribution type="fixed"><fixed value="1" /></burst_distribution>
  </generator>
  <terminator type="Terminator: v1 &lt; v2"><position x="0" y="0" /></terminator>
  <constructor type="Constructor"><position x="0" y="0" />
    <slice_tex x="2" y="2" /><texture src="particles/sample_sheet.png" /><material src="materials/particles.mat" />
  </constructor>
  <connections>
    <connection input_block="8" input_index="0" output_block="6" output_index="0" />
    <connection input_block="8" input_index="1" output_block="4" output_index="0" />
    <connection input_block="9" input_index="0" output_block="0" output_index="0" />
    <connection input_block="9" input_index="1" output_block="1" output_index="0" />
    <connection input_block="9" input_index="2" output_block="2" output_index="0" />
    <connection input_block="9" input_index="3" output_block="3" output_index="0" />
    <connection input_block="9" input_index="4" output_block="5" output_index="0" />
  </connections>
</particles_layout>
)";

// Draws a scene through any of its cameras at the window's aspect, then keeps
// the picture of the main window.
class CameraCaptureStage : public RenderStage
{
public:
    // Keeps only a reference, so the camera must still exist when the stage executes.
    explicit CameraCaptureStage(SceneCamera& camera) : camera_(camera) {}

    // Renders at the window's own aspect ratio and reads the pixels back in the same call, before
    // a later stage or frame can change them. The width is kept because rgbAt needs it as the row
    // length.
    void execute() override
    {
        width_ = RenderTestWorld::window().getLogicalWidth();
        const uint32_t height = RenderTestWorld::window().getLogicalHeight();
        camera_.render(float(width_) / float(height));
        pixels_ = RenderTestWorld::device().readPixels({0, 0, width_, height});
    }

    // Turns a pixel position into 0xRRGGBB, ignoring the fourth byte. The red byte is third and
    // the blue byte first, so bytes 00 7F 00 give 0x007F00. With a width of 10, pixel (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92. The position must lie inside the window, as nothing
    // checks the index, and execute must have run first.
    uint32_t rgbAt(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
    }

private:
    SceneCamera& camera_;
    std::vector<uint8_t> pixels_;
    uint32_t width_ = 0;
};

// Draws exactly one frame with a temporary set of stages and returns the stage that holds the
// picture. The picture stays readable after the camera is gone, since rgbAt uses only the copied
// pixels.
std::shared_ptr<CameraCaptureStage> drawFrameThrough(SceneCamera& camera)
{
    auto capture = std::make_shared<CameraCaptureStage>(camera);
    RenderWnd& window = RenderTestWorld::window();
    // Stages left from an earlier frame would otherwise draw into this picture too.
    window.clearRenderStages();
    window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF000000u, 1.0f));
    // The capture goes last: the target has to be set and cleared to black before the camera
    // draws, because the tests compare the surroundings of each quad with black.
    window.addRenderStage(capture);
    RenderTestWorld::renderSystem().update(0.0f);
    // Drops the window's hold on the capture, which refers to the caller's camera and must not
    // execute again once that camera is destroyed.
    window.clearRenderStages();
    return capture;
}

// Sets up the sheet and the mounted layout anew for each test and removes the folder afterwards.
class ParticleDrawingTest : public ::testing::Test
{
protected:
    ParticleDrawingTest()
    {
        // Cells: red, green (top row), blue, white (bottom row).
        sheet_ = RenderTestWorld::makeTexture("test/particle_sheet", 64, 64, [](uint32_t x, uint32_t y) {
            // Integer division by 32 picks the cell: texel (40, 10) gives cells[0][1], which is
            // green. The array is indexed row first, whereas the cell positions in the tests are
            // written column first.
            static const uint32_t cells[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
            return cells[y / 32][x / 32];
        });
        std::filesystem::create_directories(folder_);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it.
        std::ofstream(folder_ + "/still.psysl") << kStillLayout;
        PHYSFS_mount(folder_.c_str(), "/drawing", 0);
    }
    ~ParticleDrawingTest() override
    {
        // The mount is released before its folder is deleted.
        PHYSFS_unmount(folder_.c_str());
        std::filesystem::remove_all(folder_);
    }

    // The still effect at the scene point, every particle showing one cell.
    ParticleMesh::Component& addEffect(Scene& scene, float x, float y, ParticleMesh::TextureLayoutPos cell,
                                       float z = 0.0f)
    {
        // Ownership leaves the smart pointer here; from now on the component is handled through a
        // raw pointer and is attached to the node below.
        ParticleMesh::Component* component = SceneUtils::loadParticlesComponent("/drawing/still.psysl", 0.1f).release();
        EXPECT_TRUE(component);
        // Replaces the texture named in the layout with the generated sheet, so the expected
        // colours do not depend on an image file.
        component->getMeshInst()->getMaterialInst()->getParams().setTexture(MaterialParams::TextureDiffuse,
                                                                            sheet_->createInst().get());
        SceneNode* node = new SceneNode(scene, "effect");
        scene.getWorld().attachChild(*node);
        // The node is placed and refreshed before the component is attached and updated, because
        // the particles are meant to appear at the node.
        node->setPosition(Vector3(x, y, z));
        node->refresh();
        node->attachComponent(component);
        // No time passes, yet a particle is expected: the layout has a generator phase of 0, so
        // the first birth is due at once.
        component->update(0.0f);
        ParticleEmitter& emitter = *component->getEmitter();
        EXPECT_GE(emitter.liveCount(), 1u);
        // The cell parameter is not among the five in the layout; it is looked up as the second
        // from the end of the emitter's list. If that order changes, the reference cast throws
        // std::bad_cast instead of writing to a wrong parameter.
        auto& cells = dynamic_cast<ParticleParameterTypedSimple<ParticleMesh::TextureLayoutPos>&>(
            *emitter.parameters()[emitter.parameters().size() - 2]);
        // Only particles alive now get the cell, so this has to follow the update that gives birth
        // to them.
        for (ParticleIterator it = emitter.begin(); it; ++it)
            cells.setValue(it, cell);
        return *component;
    }

    boost::intrusive_ptr<Texture> sheet_;
    // One folder per process: CTest runs the tests of this fixture side by side.
    std::string folder_ = ::testing::TempDir() + "particle_drawing_" + std::to_string(getpid());
};

TEST_F(ParticleDrawingTest, EachParticleShowsItsCellTintedByItsColour)
{
    // Example for the second case: cell {1, 0} is green, and (0, 255, 0) times (1, 0.5, 1) is (0,
    // 127.5, 0), written as 0x007F00. The white cell shows that only green is halved.
    const struct
    {
        ParticleMesh::TextureLayoutPos cell;
        uint32_t rgb; // the cell's colour times (1, 0.5, 1)
    } cases[] = {
        {{0, 0}, 0xFF0000},
        {{1, 0}, 0x007F00},
        {{0, 1}, 0x0000FF},
        {{1, 1}, 0xFF7FFF},
    };
    Scene2d scene("particles", RenderTestWorld::window());
    // The effects stand at x = 128, 320, 512 and 704. With quads reaching 32 pixels to each side,
    // 128 black pixels lie between neighbours, so the probes 40 pixels out cannot hit the next
    // quad.
    float x = 128;
    for (const auto& c : cases)
    {
        addEffect(scene, x, 384, c.cell);
        x += 192;
    }
    const std::shared_ptr<SceneCaptureStage> picture = drawFrame(scene);
    x = 128;
    for (const auto& c : cases)
    {
        // The scene point is used directly as a pixel position, so the test also fixes that one
        // unit of the 2D scene is one pixel of the window.
        EXPECT_TRUE(closeRgb(picture->rgbAt(uint32_t(x), 384), c.rgb))
            << std::hex << picture->rgbAt(uint32_t(x), 384) << " at " << x;
        // Just outside the 64-pixel quad: the black background.
        EXPECT_TRUE(closeRgb(picture->rgbAt(uint32_t(x + 40), 384), 0)) << x;
        EXPECT_TRUE(closeRgb(picture->rgbAt(uint32_t(x), 384 + 40), 0)) << x;
        x += 192;
    }
}

// Projects each point by hand and compares the result with the picture, so wrong position, size or
// orientation shows up as a wrong colour at a probe.
TEST_F(ParticleDrawingTest, ThroughAPerspectiveCameraQuadsShrinkWithDepthAndLandWhereProjected)
{
    constexpr float kFovDegrees = 60.0f;
    const struct
    {
        Vector3 point;
        ParticleMesh::TextureLayoutPos cell;
        uint32_t rgb; // the cell's colour times (1, 0.5, 1)
    } cases[] = {
        {{0, 0, 800}, {0, 0}, 0xFF0000},        // on the camera axis
        {{120, 60, 800}, {1, 0}, 0x007F00},     // up and right, same depth
        {{-200, -100, 1600}, {0, 1}, 0x0000FF}, // down and left, twice as deep
        {{0, 150, 1600}, {1, 1}, 0xFF7FFF},     // straight up, twice as deep
    };
    Scene scene("perspective");
    SceneCameraPerspective* camera = scene.createCameraPerspective("eye", kFovDegrees, 1.0f, 5000.0f);
    scene.getWorld().attachChild(*camera);
    // Depth is passed last, after the cell, because it is the helper's optional argument.
    for (const auto& c : cases)
        addEffect(scene, c.point.x, c.point.y, c.cell, c.point.z);
    const std::shared_ptr<CameraCaptureStage> picture = drawFrameThrough(*camera);

    // Looking down +z with +y up; the field of view spans the width.
    const float width = float(RenderTestWorld::window().getLogicalWidth());
    const float height = float(RenderTestWorld::window().getLogicalHeight());
    // Half of the field of view is 30 degrees, whose tangent is about 0.577; at depth z the view
    // reaches z * 0.577 units to each side of the axis.
    const float tangent = std::tan(kFovDegrees * 0.5f * 3.14159265f / 180.0f);
    for (const auto& c : cases)
    {
        // Half the window covers that reach. In a window 1000 pixels wide this gives 500 / (800 *
        // 0.577) = 1.08 pixels per unit at depth 800 and 0.54 at 1600, so doubling the depth
        // halves the quad.
        const float pixelsPerUnit = width * 0.5f / (c.point.z * tangent);
        const float x = width * 0.5f + c.point.x * pixelsPerUnit;
        // Subtracted because picture rows count downwards while the world's y points up.
        const float y = height * 0.5f - c.point.y * pixelsPerUnit;
        // Half of the 64-unit quad, scaled to pixels.
        const float half = 32.0f * pixelsPerUnit;
        const auto at = [&](float dx, float dy) { return picture->rgbAt(uint32_t(x + dx), uint32_t(y + dy)); };
        EXPECT_TRUE(closeRgb(at(0, 0), c.rgb)) << std::hex << at(0, 0) << std::dec << " at " << x << "," << y;
        // Each probe moves along one axis only, so it crosses the middle of an edge. The margins
        // of 5 and 6 pixels leave room for rounding to whole pixels.
        for (const auto& [dx, dy] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}})
        {
            // Just inside each edge the cell, just outside the black background.
            EXPECT_TRUE(closeRgb(at(dx * (half - 5), dy * (half - 5)), c.rgb)) << x << "," << y << " " << dx << dy;
            EXPECT_TRUE(closeRgb(at(dx * (half + 6), dy * (half + 6)), 0)) << x << "," << y << " " << dx << dy;
        }
    }
}

// Looks at the emitting state alone: nothing is drawn, and the effect below the picture is never
// updated.
TEST_F(ParticleDrawingTest, HidingA2dObjectStopsTheEffectsBeneathIt)
{
    Scene2d scene("hiding", RenderTestWorld::window());
    auto* picture = new SceneObject2d(scene, "picture");
    scene.getWorld().attachChild(*picture);
    auto* spark = new SceneNode(scene, "spark");
    picture->attachChild(*spark);
    spark->attachComponent(SceneUtils::loadParticlesComponent("/drawing/still.psysl", 0.0f).release());
    // The control: this effect hangs directly below the world, so hiding the picture must leave it
    // emitting.
    ParticleMesh::Component& beside = addEffect(scene, 10, 10, {0, 0});

    picture->setVisible(false);
    EXPECT_FALSE(ParticleMesh::isEmitting(*spark));
    EXPECT_TRUE(ParticleMesh::isEmitting(*beside.getParent()));
    // Showing the parent again must resume the effect without reloading or reattaching it.
    picture->setVisible(true);
    EXPECT_TRUE(ParticleMesh::isEmitting(*spark));
}
}

namespace
{
// Uses no fixture and mounts nothing itself, so the sample effect must already be reachable under
// its virtual path.
TEST(SampleEffectTest, TheSampleSparksLoadWithTheirMaterialAndRun)
{
    // Created before the load so that errors logged while loading are caught by the last check.
    LogCapture log;
    std::unique_ptr<ParticleMesh::Component> component =
        SceneUtils::loadParticlesComponent("/particles/sample_sparks.psysl", 0.5f);
    ASSERT_TRUE(component);
    EXPECT_TRUE(component->isReady());
    EXPECT_EQ(component->getSubsetMaterial(0)->getMaterial()->getName().text, "/materials/particles");
    EXPECT_NE(component->getSubsetMaterial(0)->getParams().getTexture(MaterialParams::TextureDiffuse), nullptr);
    Scene2d scene("sample", RenderTestWorld::window());
    SceneNode* node = new SceneNode(scene, "sparks");
    scene.getWorld().attachChild(*node);
    // The reference keeps the component usable after the smart pointer has given it up.
    ParticleMesh::Component& sparks = *component.release();
    node->attachComponent(&sparks);
    sparks.update(0.0f);
    EXPECT_GE(sparks.getEmitter()->liveCount(), 9u);
    EXPECT_TRUE(log.messagesAtLevel(LogLevel::Error).empty());
}
}
