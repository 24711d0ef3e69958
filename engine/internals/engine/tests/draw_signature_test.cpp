// The part of the target a scene's draws may change, as a signature takes it
// down: the sprites' rectangles holding every pixel drawn, clamped to the
// target, and the whole target for a draw that no mesh box bounds.
#include "engine/internals/engine/draw_signature.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
using Area = DrawSignature::Area;

// Each test places sprites or other nodes in a Scene2d on the shared test window, takes a
// signature of what its camera draws and compares the area with numbers worked out from the
// positions. The texture is 64 by 64 and a position is a sprite's top left corner, so a sprite at
// (x, y) reaches x + 64 and y + 64.
class DrawSignatureReachTest : public ::testing::Test
{
public:
    DrawSignatureReachTest()
    {
        // The log capture is shared by all tests of the program, so what earlier ones logged is
        // dropped first.
        LogCapture::instance().clear();
        // Every texel is opaque white, so a covered pixel reads back non-zero against the black
        // clear; the pixel count below depends on that.
        solid_ =
            RenderTestWorld::makeTexture("test/reach_solid", 64, 64, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    }

    // Returns the object so that a case can change it further, as the hidden sprite does.
    SceneObject2d& sprite(Scene2d& scene, const char* name, float x, float y)
    {
        SceneObject2d* object = scene.createObject2d(name);
        scene.getWorld().attachChild(*object);
        object->setTexture(solid_->createInst().get());
        object->setPosition({x, y, 0.0f});
        return *object;
    }

    // Takes a new signature on each call, so two calls on an unchanged scene differ by the margin
    // alone.
    static Area reach(Scene2d& scene, uint32_t margin)
    {
        DrawSignature signature;
        signature.addScene(*scene.getCamera(), 1.0f, 1.0f);
        return signature.reach(scene.getWidth(), scene.getHeight(), margin);
    }

    // Within a pixel of the rectangle on each side: a box may come out a
    // rounding off the pixel grid, and the reach takes the pixel beside it.
    static void expectAreaNear(const Area& area, const Area& expected)
    {
        EXPECT_NEAR(double(area.left), double(expected.left), 1.0);
        EXPECT_NEAR(double(area.top), double(expected.top), 1.0);
        EXPECT_NEAR(double(area.right), double(expected.right), 1.0);
        EXPECT_NEAR(double(area.bottom), double(expected.bottom), 1.0);
    }

    // Checks exactly that one area is the other moved outwards by the margin and cut off at the
    // limit: a left edge of 100 with a margin of 2 must become 98.
    static void expectGrown(const Area& grown, const Area& area, uint32_t by, const Area& limit)
    {
        // Compared before subtracting because the edges are unsigned: with an edge at 1 and a
        // margin of 2, the subtraction would wrap to a huge number, so the limit is expected
        // instead.
        EXPECT_EQ(grown.left, area.left > limit.left + by ? area.left - by : limit.left);
        EXPECT_EQ(grown.top, area.top > limit.top + by ? area.top - by : limit.top);
        EXPECT_EQ(grown.right, std::min(area.right + by, limit.right));
        EXPECT_EQ(grown.bottom, std::min(area.bottom + by, limit.bottom));
    }

    boost::intrusive_ptr<Texture> solid_;
};

TEST_F(DrawSignatureReachTest, SpritesReachTheirRectanglesWhichHoldEveryPixelTheyDraw)
{
    Scene2d scene("reach", RenderTestWorld::window());
    sprite(scene, "a", 100, 120);
    sprite(scene, "b", 400, 300);
    const Area tight = reach(scene, 0);
    // The smallest rectangle around both sprites: left and top come from a, right and bottom from
    // b, 400 + 64 = 464 and 300 + 64 = 364.
    expectAreaNear(tight, {100, 120, 464, 364});
    expectGrown(reach(scene, 2), tight, 2, {0, 0, scene.getWidth(), scene.getHeight()});

    const auto picture = DrawingTest::drawFrame(scene);
    std::size_t inside = 0;
    std::size_t outside = 0;
    for (uint32_t y = 0; y < scene.getHeight(); ++y)
        for (uint32_t x = 0; x < scene.getWidth(); ++x)
        {
            // Right and bottom are exclusive: column 464 is the first one past sprite b.
            const bool within = x >= tight.left && x < tight.right && y >= tight.top && y < tight.bottom;
            (within ? inside : outside) += picture->rgbAt(x, y) != 0 ? 1 : 0;
        }
    // The sprites do not overlap, so both together light 2 * 64 * 64 = 8192 pixels, and each of
    // them has to lie inside the area.
    EXPECT_EQ(inside, 2u * 64u * 64u);
    EXPECT_EQ(outside, 0u);
}

TEST_F(DrawSignatureReachTest, WhatNoMeshBoxBoundsReachesTheWholeTargetAndNothingDrawnReachesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(DrawSignatureReachTest&, Scene2d&)> build;
        // True when the whole target is expected, false when the area must be empty.
        bool whole;
    };
    const Case cases[] = {
        {"nothing", [](DrawSignatureReachTest&, Scene2d&) {}, false},
        {"a hidden sprite",
         [](DrawSignatureReachTest& test, Scene2d& scene) { test.sprite(scene, "hidden", 10, 10).setVisible(false); },
         false},
        {"lines",
         [](DrawSignatureReachTest&, Scene2d& scene) {
             // The vertices are written by hand and no box is given for them here, so the draw
             // counts as one that may touch any pixel.
             boost::intrusive_ptr<Mesh> mesh = RenderTestWorld::renderSystem().createStaticMesh(PT_LineList);
             MeshVertexData& vertices = mesh->lockVertices();
             vertices.setNumVertices(2);
             vertices.getPositions()[0] = {10.0f, 10.0f, 0.0f};
             vertices.getPositions()[1] = {20.0f, 10.0f, 0.0f};
             mesh->unlockVertices();
             boost::intrusive_ptr<MaterialInst> material =
                 MaterialMan::instance()->loadResource("/materials/quad_tex")->createInst();
             SceneNode* node = scene.createNode("lines");
             scene.getWorld().attachChild(*node);
             node->attachComponent(new MeshComponent(mesh->createInst(material.get()).get()));
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene2d scene("reach", RenderTestWorld::window());
        c.build(*this, scene);
        // The margin must neither push the whole target past its size nor turn an empty area into
        // a small one.
        const Area area = reach(scene, 2);
        if (c.whole)
        {
            EXPECT_EQ(area.left, 0u);
            EXPECT_EQ(area.top, 0u);
            EXPECT_EQ(area.right, scene.getWidth());
            EXPECT_EQ(area.bottom, scene.getHeight());
        }
        else
            EXPECT_TRUE(area.isEmpty());
    }
}

TEST_F(DrawSignatureReachTest, ASpritePartlyOffTheTargetReachesItsEdges)
{
    Scene2d scene("reach", RenderTestWorld::window());
    // The sprite hangs 20 pixels over the left edge and 34 over the bottom, which leaves 64 - 20 =
    // 44 columns and 30 rows in view.
    sprite(scene, "corner", -20.0f, float(scene.getHeight()) - 30.0f);
    const Area tight = reach(scene, 0);
    const Area target{0, 0, scene.getWidth(), scene.getHeight()};
    // The clamped edges have to be exact; the tolerance of one pixel is only for edges inside the
    // target.
    EXPECT_EQ(tight.left, 0u);
    EXPECT_EQ(tight.bottom, scene.getHeight());
    expectAreaNear(tight, {0, scene.getHeight() - 30, 44, scene.getHeight()});
    // Left and bottom already lie on the target's edges, so the margin can move only top and
    // right.
    expectGrown(reach(scene, 2), tight, 2, target);
}
}
