// Patches and textured lines on the device's meshes; the render world comes
// from render_test_world.cpp in the same program.
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_patch2d.h"
#include "engine/internals/engine/scene_textured_line2d.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The two textures differ in both width and height, so a patch that follows its texture shows in
// its geometry which one it is using.
class Patch2dTest : public ::testing::Test
{
protected:
    Patch2dTest()
    {
        LogCapture::instance().clear();
        wide_ =
            RenderTestWorld::makeTexture("test/patch_wide", 64, 32, [](uint32_t, uint32_t) { return kOpaqueWhite; });
        small_ =
            RenderTestWorld::makeTexture("test/patch_small", 16, 8, [](uint32_t, uint32_t) { return kOpaqueWhite; });
    }

    // Each call adds another patch to the same scene, and the tree owns it. alpha is the default
    // for vertices that get no value of their own.
    ScenePatch2d& patch(unsigned cellsX, unsigned cellsY, float alpha = 1.0f)
    {
        ScenePatch2d* node = scene_.createPatch2d("patch", cellsX, cellsY, alpha);
        scene_.getWorld().attachChild(*node);
        return *node;
    }

    // Gives one entry per vertex, in the mesh's row by row order, taken from the top byte of each
    // colour.
    static std::vector<uint32_t> alphaBytes(const ScenePatch2d& node)
    {
        const MeshVertexData& vd = node.getMesh()->getVertexData();
        std::vector<uint32_t> bytes;
        for (uint32_t i = 0; i < vd.getNumVertices(); ++i)
            bytes.push_back(vd.getColours()[i] >> 24);
        return bytes;
    }

    // Returns a borrowed pointer from the patch's own material instance, so a copy sharing its
    // source's instance would show up here.
    static TextureInst* diffuse(const ScenePatch2d& node)
    {
        return node.getMaterialInst()->getParams().getTexture(MaterialParams::TextureDiffuse);
    }

    Scene2d scene_{"patches", 1024, 768};
    boost::intrusive_ptr<Texture> wide_;
    boost::intrusive_ptr<Texture> small_;
};

// A grid has (x + 1) * (y + 1) vertices and 6 indices per cell: 3 by 2 cells give 4 * 3 = 12
// vertices and 6 * 6 = 36 indices.
TEST_F(Patch2dTest, GridHasAVertexPerCornerAndTwoTrianglesPerCell)
{
    const struct
    {
        unsigned cellsX, cellsY;
        uint32_t vertices, indices;
    } cases[] = {{1, 1, 4, 6}, {3, 2, 12, 36}, {1, 4, 10, 24}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cellsX << " x " << c.cellsY);
        const ScenePatch2d& node = patch(c.cellsX, c.cellsY);
        EXPECT_EQ(node.getMesh()->getVertexData().getNumVertices(), c.vertices);
        EXPECT_EQ(node.getMesh()->getIndexData().getNumIndices(), c.indices);
    }
    // Row-major vertices, both triangles of a cell wound alike.
    const uint32_t* indices = patch(2, 1).getMesh()->getIndexData().getIndices();
    // For 2 by 1 cells the first row is vertices 0 to 2 and the second 3 to 5. The first cell is
    // 0, 1, 3 and 1, 4, 3, and the next repeats this one column on.
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 12),
              (std::vector<uint32_t>{0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}));
    EXPECT_TRUE(LogCapture::instance().messagesAtLevel(1).empty());
}

TEST_F(Patch2dTest, SizeFollowsTheTextureUntilSetAndSpansTheGridFromThePivot)
{
    ScenePatch2d& node = patch(2, 2);
    node.setPivot({4.0f, 2.0f});
    scene_.update(0.0f);
    const Vector2 offset = RenderTestWorld::renderSystem().getTexelOffset();
    // The first vertex lies at minus the pivot, shifted back by the render system's texel offset.
    // All positions below are measured from it.
    const Vector3 corner(-4.0f - offset.x, -2.0f - offset.y, 0.0f);
    // This reference is kept across the texture and size changes below, so the patch has to update
    // its vertex data in place.
    const MeshVertexData& vd = node.getMesh()->getVertexData();
    // No texture: every vertex at the pivot offset.
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(vd.getPositions()[i], corner) << i;

    node.setTexture(wide_->createInst().get());
    // In a 3 by 3 vertex grid, 4 is the centre and 8 the far corner. Each vertex has two texture
    // floats, so their u values sit at 4 * 2 = 8 and 8 * 2 = 16, and a range of 0 to 2 gives 1 and
    // 2.
    node.setTexRect(0.0f, 0.0f, 2.0f, 1.0f);
    node.refresh();
    EXPECT_EQ(node.getWidth(), 64.0f);
    EXPECT_EQ(node.getHeight(), 32.0f);
    EXPECT_EQ(vd.getPositions()[4], corner + Vector3(32.0f, 16.0f, 0.0f));
    EXPECT_EQ(vd.getPositions()[8], corner + Vector3(64.0f, 32.0f, 0.0f));
    // The u of vertices 4 and 8.
    EXPECT_EQ(vd.getTexChannelCoords(0)[8], 1.0f);
    EXPECT_EQ(vd.getTexChannelCoords(0)[16], 2.0f);

    // A set width stays, the height keeps following; the scale applies to both.
    node.setWidth(100.0f);
    node.setSizeScale(2.0f);
    node.setTexture(small_->createInst().get());
    node.refresh();
    // The width is the set 100 * 2 and the height the small texture's 8 * 2. The corner is
    // unchanged, so the scale does not apply to the pivot.
    EXPECT_EQ(vd.getPositions()[8], corner + Vector3(200.0f, 16.0f, 0.0f));
}

// The byte is 255 times the default alpha, patch alpha and factor, cut to a whole number: 0.75 *
// 0.5 * 1 gives 95.6, stored as 95. Default and patch alpha are limited to 0 to 1 before the
// product is formed.
TEST_F(Patch2dTest, AlphasAreClampedAndMultiplyIntoTheVertexColours)
{
    const struct
    {
        float defaultAlpha, patchAlpha, factor;
        float storedPatchAlpha;
        uint32_t byte;
    } cases[] = {
        {1.0f, 1.5f, 1.0f, 1.0f, 255}, {2.0f, 1.0f, 1.0f, 1.0f, 255}, {1.0f, -0.5f, 1.0f, 0.0f, 0},
        {-1.0f, 1.0f, 1.0f, 1.0f, 0},  {0.5f, 1.0f, 1.0f, 1.0f, 127}, {1.0f, 0.5f, 0.5f, 0.5f, 63},
        {0.75f, 0.5f, 1.0f, 0.5f, 95},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.defaultAlpha << " " << c.patchAlpha << " " << c.factor);
        ScenePatch2d& node = patch(1, 1, c.defaultAlpha);
        node.setPatchAlpha(c.patchAlpha);
        node.setAlphaFactor(c.factor);
        scene_.update(0.0f);
        EXPECT_EQ(node.getPatchAlpha(), c.storedPatchAlpha);
        // The component's opacity follows the patch alpha alone; the default alpha and the factor
        // show only in the vertex colours.
        EXPECT_EQ(node.getMeshComponent()->getOpacity(), c.storedPatchAlpha);
        EXPECT_EQ(alphaBytes(node), std::vector<uint32_t>(4, c.byte));
    }
}

// Three columns per row put (2, 0) at index 2 and (0, 1) at 3. Column 3 of row 0 would also land
// on index 3, so without the range check it would overwrite the 127 there with 255.
TEST_F(Patch2dTest, VertexAlphasAreIndexedByColumnThenRow)
{
    ScenePatch2d& node = patch(2, 1, 0.0f);
    node.setVertexAlpha(2, 0, 1.0f);
    node.setVertexAlpha(0, 1, 0.5f);
    node.setVertexAlpha(3, 0, 1.0f); // past the grid: refused
    scene_.update(0.0f);
    EXPECT_EQ(alphaBytes(node), (std::vector<uint32_t>{0, 0, 255, 127, 0, 0}));
    EXPECT_FALSE(LogCapture::instance().messagesAtLevel(1).empty());
}

TEST_F(Patch2dTest, CopyRebuildsAndRetexturesOnlyItself)
{
    ScenePatch2d& original = patch(2, 2, 0.5f);
    original.setTexture(wide_->createInst().get());
    scene_.update(0.0f);
    // The reference cast throws if the clone is not a full patch, which ends the test before the
    // checks that need one.
    auto& copy = dynamic_cast<ScenePatch2d&>(*original.clone(scene_));
    scene_.getWorld().attachChild(copy);
    // The copy's component pointer must lead to the component in its own list, not to the one
    // still owned by the original.
    EXPECT_EQ(copy.getMeshComponent(), copy.getComponents().front());

    copy.setWidth(10.0f);
    copy.setTexture(small_->createInst().get());
    copy.setVertexAlpha(0, 0, 1.0f);
    // Updates both patches, so any change that leaked into shared data would now be visible in the
    // original.
    scene_.update(0.0f);
    EXPECT_EQ(copy.getWidth(), 10.0f);
    EXPECT_EQ(copy.getHeight(), 8.0f);

    // The original keeps its geometry, alphas and texture.
    const Vector2 offset = RenderTestWorld::renderSystem().getTexelOffset();
    EXPECT_EQ(original.getMesh()->getVertexData().getPositions()[8], Vector3(64.0f - offset.x, 32.0f - offset.y, 0.0f));
    EXPECT_EQ(alphaBytes(original), std::vector<uint32_t>(9, 127));
    EXPECT_EQ(diffuse(original)->getTexture()->getFrame(0)->asPlain()->getWidth(), 64u);
    EXPECT_EQ(diffuse(copy)->getTexture()->getFrame(0)->asPlain()->getWidth(), 16u);
    // What the copy's component draws is its own.
    const MeshInst& drawn = *copy.getMeshComponent()->getMeshInst();
    EXPECT_EQ(drawn.getMesh(), copy.getMesh());
    EXPECT_EQ(drawn.getMaterialInst(), copy.getMaterialInst());
    EXPECT_EQ(copy.getMesh()->getVertexData().getPositions()[8], Vector3(10.0f - offset.x, 8.0f - offset.y, 0.0f));
    EXPECT_EQ(alphaBytes(copy).front(), 255u);
}

TEST_F(Patch2dTest, HidingHidesTheDrawingDisablesChildrenAndTellsTheHook)
{
    // Static, so that the hook can reach it without a capture. It outlives the test body, hence
    // the clear for repeated runs.
    static std::vector<std::pair<SceneNode*, bool>> told;
    told.clear();
    // The hook is shared by every 2D object, so the earlier one is kept and put back at the end
    // for the other tests.
    const SceneObject2d::VisibilityHook previous = SceneObject2d::getVisibilityHook();
    SceneObject2d::setVisibilityHook([](SceneNode& node, bool visible) { told.emplace_back(&node, visible); });

    ScenePatch2d& node = patch(1, 1);
    SceneNode* child = scene_.createNode("child");
    node.attachChild(*child);
    node.setVisible(false);
    EXPECT_FALSE(node.isVisible());
    EXPECT_FALSE(node.getMeshComponent()->isVisible());
    EXPECT_FALSE(child->isEnabled());
    node.setVisible(true);
    EXPECT_TRUE(node.getMeshComponent()->isVisible());
    EXPECT_TRUE(child->isEnabled());
    // One call per change, for the patch only; the child is enabled or disabled without a call of
    // its own.
    EXPECT_EQ(told, (std::vector<std::pair<SceneNode*, bool>>{{&node, false}, {&node, true}}));
    SceneObject2d::setVisibilityHook(previous);
}

// The width is the distance between the points, as in the last case where 30 and 40 give 50, and
// the direction is (-30, -40) / 50. The height comes from the texture.
TEST_F(Patch2dTest, TexturedLineRunsFromStartToEndThroughTheMiddleOfItsTexture)
{
    const struct
    {
        Vector2 start, end;
        float width;
        Vector3 along; // where the line's x axis points
    } cases[] = {
        {{10, 20}, {110, 20}, 100, {1, 0, 0}},
        {{10, 20}, {10, 70}, 50, {0, 1, 0}},
        {{0, 0}, {-30, -40}, 50, {-0.6f, -0.8f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
        SceneTexturedLine2d* line = scene_.createTexturedLine2d("line");
        scene_.getWorld().attachChild(*line);
        line->setTexture(small_->createInst().get());
        // The end point is passed first and the start second, and the third value becomes z.
        // Swapping the points would place the line at the other end and turn it round.
        line->setEndpoints(c.end, c.start, 0.5f);
        scene_.update(0.0f);
        EXPECT_FLOAT_EQ(line->getWidth(), c.width);
        EXPECT_EQ(line->getHeight(), 8.0f);
        EXPECT_EQ(line->getPivot(), Vector2(0.0f, 4.0f));
        EXPECT_EQ(line->getPosition(), Vector3(c.start.x, c.start.y, 0.5f));
        const Vector3 along = line->getRotation().rotate(Vector3(1, 0, 0));
        EXPECT_NEAR(along.x, c.along.x, 1e-5f);
        EXPECT_NEAR(along.y, c.along.y, 1e-5f);
        // The quad's left edge straddles the start point.
        const Vector2 offset = RenderTestWorld::renderSystem().getTexelOffset();
        const Vector3* positions = line->getMesh()->getVertexData().getPositions();
        // The pivot is at half the height of 8, so the two vertices lie 4 to either side of the
        // line and their mean leaves only the texel offset.
        EXPECT_EQ((positions[0].y + positions[1].y) * 0.5f, -offset.y);
        // The next case's scene update deletes this line; the last one goes with the scene.
        line->markForDestruction();
    }
    // Neither node is attached, so the pointers own them and delete them before the fixture's
    // scene goes. The cast shows that the clone keeps its line type.
    const std::unique_ptr<SceneNode> line(scene_.createTexturedLine2d("line"));
    const std::unique_ptr<SceneNode> copy(line->clone(scene_));
    EXPECT_TRUE(dynamic_cast<SceneTexturedLine2d*>(copy.get()));
}
}
