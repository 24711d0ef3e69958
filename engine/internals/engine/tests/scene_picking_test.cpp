/*
 * Checks ray picking from the bare ray tests up to whole scenes: ray against box, triangle, masked
 * triangle and mesh first, then nodes, the node tree, camera rays and skinned copies, with a few
 * vector helpers at the end. The scene tests build quads with a half transparent picture, so the x
 * of a ray decides whether it meets a solid or a see-through texel. Nodes are placed first, then
 * the scene is updated, then rays are cast; where a camera is involved, its view is updated
 * between the scene update and the ray.
 */
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_bone.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_picking.h"
#include "engine/internals/engine/skin_component.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Passed as the distance limit where a test wants no limit at all.
constexpr float kFar = std::numeric_limits<float>::max();
const Vector3 kForward{0.0f, 0.0f, 1.0f};

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The length is a divisor, so the vector must not be zero.
Vector3 normalized(const Vector3& v)
{
    return v / v.length();
}

// 5 texels wide: with the mask's (width - 1) scaling, u below 0.5 falls on
// the two transparent columns and u from 0.5 on the three solid ones.
boost::intrusive_ptr<Texture> halfTransparentTexture()
{
    // Built on the first call and shared from then on, so the texture is created under its name
    // just once however many tests ask for it.
    static boost::intrusive_ptr<Texture> texture = RenderTestWorld::makeTexture(
        "picking_half_transparent", 5, 2, [](uint32_t x, uint32_t) { return x < 2 ? 0x00FF0000u : 0xFF00FF00u; });
    return texture;
}

// Each test gets its own fixture object and with it a fresh scene, so nodes of one test can't be
// hit by the rays of another.
class ScenePickingTest : public ::testing::Test
{
protected:
    // A quad over -1..1 in x and y at z = 0 (u = 0 at x = -1, v = 0 at y = 1),
    // optionally textured with the half transparent picture.
    MeshPtr quadMesh(int primitiveType = PT_TriangleList, bool indexed = true)
    {
        MeshPtr mesh(new Mesh(nullptr, primitiveType));
        const Vector3 corners[4] = {{-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}};
        const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        // Both triangles share the diagonal from corner 0 to corner 2. Without indices the same
        // order is used to write six vertices out in full, so both variants describe the same
        // surface.
        const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
        MeshVertexData& vd = mesh->lockVertices();
        vd.setFormat(0, 1);
        vd.setTexChannelDimensions(0, 2);
        vd.setNumVertices(indexed ? 4 : 6);
        for (std::size_t i = 0; i < vd.getNumVertices(); ++i)
        {
            // For example, vertex 4 of the unindexed quad takes corner order[4] = 2, which is (1,
            // -1, 0) with uv (1, 1).
            const uint32_t corner = indexed ? uint32_t(i) : order[i];
            vd.getPositions()[i] = corners[corner];
            vd.getTexChannelCoords(0)[2 * i] = uvs[corner][0];
            vd.getTexChannelCoords(0)[2 * i + 1] = uvs[corner][1];
        }
        mesh->unlockVertices();
        if (indexed)
        {
            mesh->lockIndices().setIndices(order, 6);
            mesh->unlockIndices();
        }
        return mesh;
    }

    boost::intrusive_ptr<MaterialInst> material(bool textured)
    {
        // A new instance per call, so removing the texture for one node leaves the material of the
        // others alone.
        boost::intrusive_ptr<MaterialInst> inst =
            MaterialMan::instance()->loadResource("/materials/quad_tex")->createInst();
        // The untextured variant has its diffuse entry erased, not just left unset, because the
        // instance may come with one from its material. The end check covers a material without
        // that entry.
        MaterialParams& params = inst->getParams();
        if (textured)
            params.setTexture(MaterialParams::TextureDiffuse, halfTransparentTexture()->createInst().get());
        else if (auto entry = params.findEntry(MaterialParams::TextureDiffuse); entry != params.endEntry())
            params.eraseEntry(entry);
        return inst;
    }

    // A node at (x, y, z) carrying a quad.
    SceneNode& quadNode(const char* name, const Vector3& position, SceneNode* parent = nullptr, bool textured = true)
    {
        // Without a parent the node hangs directly below the world node. The position is relative
        // to the parent, so a child at z -5 below a parent at z 10 ends up at world z 5.
        SceneNode* node = scene_.createNode(name);
        (parent ? *parent : scene_.getWorld()).attachChild(*node);
        node->setPosition(position);
        node->attachComponent(new MeshComponent(quadMesh()->createInst(material(textured).get()).get()));
        return *node;
    }

    Scene scene_{"picking"};
};

// The distance is that of the plane through which the ray enters: from x = -5 along x the plane x
// = -1 is 4 away. For the last case, starting at z = 5 and looking along +z, the entry plane z =
// -1 lies at -1 - 5 = -6, so a hit on the box alone doesn't mean that something is in front of the
// ray.
TEST_F(ScenePickingTest, BoxTestHitsFromInsideAtZeroAndReportsThePlaneDistance)
{
    const Aabb box({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    const struct
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float distance;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f}, true, 0.0f},
        {{1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, true, 0.0f}, // on the corner counts as inside
        {{-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, 4.0f},
        {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, true, 4.0f},
        {{0.0f, 3.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, false, 0.0f},
        {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, true, -6.0f}, // behind: the triangle tests reject it
    };
    for (const auto& c : cases)
    {
        // A value no case expects, so a hit that fails to write the distance shows up in the
        // comparison below.
        float distance = 123.0f;
        EXPECT_EQ(ScenePicking::rayAabb(c.origin, c.direction, box, &distance), c.hit) << c.origin.x << c.origin.z;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(distance, c.distance) << c.origin.x << c.origin.z;
        }
    }
}

// The triangle lies in the plane z = 0 and the rays that hit start at z = -2 or 2, hence the
// common distance of 2. The point (0.75, 0.75) is within the triangle's bounding box but beyond
// its slanted edge, since x + y must not exceed 1.
TEST_F(ScenePickingTest, TrianglesAreHitFromBothSidesWhateverTheWinding)
{
    const Vector3 a{0.0f, 0.0f, 0.0f}, b{1.0f, 0.0f, 0.0f}, c{0.0f, 1.0f, 0.0f};
    const struct
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
    } cases[] = {
        {{0.25f, 0.25f, -2.0f}, {0.0f, 0.0f, 1.0f}, true},
        {{0.25f, 0.25f, 2.0f}, {0.0f, 0.0f, -1.0f}, true},  // from behind
        {{0.5f, 0.0f, 2.0f}, {0.0f, 0.0f, -1.0f}, true},    // on an edge
        {{0.25f, 0.25f, 2.0f}, {0.0f, 0.0f, 1.0f}, false},  // pointing away
        {{0.75f, 0.75f, -2.0f}, {0.0f, 0.0f, 1.0f}, false}, // beside it
        {{0.25f, 0.25f, -2.0f}, {1.0f, 0.0f, 0.0f}, false}, // parallel
    };
    for (const auto& k : cases)
        for (bool reversed : {false, true})
        {
            float distance = -1.0f;
            // Swapping the last two corners reverses the winding without changing the surface, so
            // the answer and the distance must stay the same.
            const bool hit = reversed ? ScenePicking::rayTriangle(a, c, b, k.origin, k.direction, distance)
                                      : ScenePicking::rayTriangle(a, b, c, k.origin, k.direction, distance);
            EXPECT_EQ(hit, k.hit) << k.origin.x << "," << k.origin.z << " reversed " << reversed;
            if (hit)
            {
                EXPECT_FLOAT_EQ(distance, 2.0f);
            }
        }
    float distance = 0.0f;
    // The corners 0, 1 and 2 along x lie on one line and the ray passes right through it, so the
    // miss comes from the missing area and not from the aim.
    EXPECT_FALSE(ScenePicking::rayTriangle(a, b, b * 2.0f, {0.5f, 0.0f, -1.0f}, kForward, distance)); // no area
}

TEST_F(ScenePickingTest, TexelTestWrapsCoordinatesAndSkipsTransparentTexels)
{
    TextureFrame* frame = halfTransparentTexture()->getCore()->getFrame(0);
    ASSERT_NE(frame, nullptr);
    // The corners' coordinates are the positions shifted by an offset, so the hit point's u is x + offset.
    const Vector3 a{0.0f, 0.0f, 0.0f}, b{1.0f, 0.0f, 0.0f}, c{0.0f, 1.0f, 0.0f};
    const struct
    {
        float x;
        float offset;
        bool hit;
    } cases[] = {
        {0.25f, 0.0f, false},  {0.25f, 1.0f, false}, {0.75f, 1.0f, true},
        {0.75f, 0.0f, true},   {0.75f, -1.0f, true}, {0.75f, -2.0f, true}, // -1.25 wraps to 0.75
        {0.25f, -3.0f, false},
    };
    for (const auto& k : cases)
    {
        // Corners a and c share the same u and b has one more, which makes u grow by exactly x
        // across the triangle. The v is 0.1 at each corner, so the row never changes.
        const Vector2 uvA{k.offset, 0.1f}, uvB{1.0f + k.offset, 0.1f}, uvC{k.offset, 0.1f};
        float distance = 0.0f;
        EXPECT_EQ(ScenePicking::rayTriangleUv(a, b, c, uvA, uvB, uvC, {k.x, 0.1f, -1.0f}, kForward, frame, distance),
                  k.hit)
            << k.x << " + " << k.offset;
        // Same ray without a frame: the hit then depends on the geometry alone, so the cases that
        // were see-through above must hit as well.
        EXPECT_TRUE(ScenePicking::rayTriangleUv(a, b, c, uvA, uvB, uvC, {k.x, 0.1f, -1.0f}, kForward, nullptr,
                                                distance)); // no mask
    }
}

// The ray at (-0.9, -0.8) is below the quad's diagonal and so falls into the second triangle. A
// loop that stops after the first triangle, or reads the indices wrongly, would miss it.
TEST_F(ScenePickingTest, OnlyTriangleListsAreHitIndexedOrNot)
{
    const struct
    {
        int primitiveType;
        bool indexed;
        bool hit;
    } cases[] = {
        {PT_TriangleList, true, true}, {PT_TriangleList, false, true}, {PT_TriangleStrip, true, false},
        {PT_LineList, true, false},    {PT_LineStrip, false, false},   {PT_PointList, false, false},
    };
    for (const auto& k : cases)
    {
        MeshPtr mesh = quadMesh(k.primitiveType, k.indexed);
        float distance = 0.0f;
        EXPECT_EQ(ScenePicking::rayMesh({-0.9f, -0.8f, -3.0f}, kForward, *mesh, kFar, &distance), k.hit)
            << k.primitiveType << (k.indexed ? " indexed" : "");
        if (k.hit)
        {
            EXPECT_FLOAT_EQ(distance, 3.0f);
        }
        // The limit is a strict bound on the triangles and an inclusive one on the box.
        EXPECT_FALSE(ScenePicking::rayMesh({-0.9f, -0.8f, -3.0f}, kForward, *mesh, 3.0f, &distance));
        // The quad is 3 away, so with a limit of 2.5 even its box is out of reach.
        EXPECT_FALSE(ScenePicking::rayMesh({-0.9f, -0.8f, -3.0f}, kForward, *mesh, 2.5f, &distance));
    }
}

// Both quads lie in the same place, which does no harm because pickNode is asked about one node at
// a time. At x = -0.5 the u is 0.25 and transparent, at x = 0.5 it is 0.75 and solid. The plain
// quad has no texture to mask it and is hit on both halves.
TEST_F(ScenePickingTest, TransparentTexelsAreSeenThroughUnlessTheAlphaTestIsOff)
{
    SceneNode& textured = quadNode("textured", {});
    SceneNode& plain = quadNode("plain", {}, nullptr, false);
    scene_.update(0.0f);
    const struct
    {
        SceneNode* node;
        float x;
        bool noAlpha;
        bool hit;
    } cases[] = {
        {&textured, -0.5f, false, false}, {&textured, -0.5f, true, true}, {&textured, 0.5f, false, true},
        {&plain, -0.5f, false, true},     {&plain, 0.5f, false, true},
    };
    for (const auto& k : cases)
    {
        float distance = 0.0f;
        EXPECT_EQ(ScenePicking::pickNode({k.x, 0.0f, -4.0f}, kForward, *k.node, kFar, k.noAlpha, &distance), k.hit)
            << k.node->getName().text << " x " << k.x << " noAlpha " << k.noAlpha;
        if (k.hit)
        {
            EXPECT_FLOAT_EQ(distance, 4.0f);
        }
    }
}

// The fifth argument chooses between the two searches: true returns the first node hit, with a
// parent tried before its children, false compares distances.
TEST_F(ScenePickingTest, NearestNodeOrFirstHitParentBeforeChildren)
{
    SceneNode& parent = quadNode("parent", {0.0f, 0.0f, 10.0f});
    SceneNode& child = quadNode("child", {0.0f, 0.0f, -5.0f}, &parent); // world z 5
    quadNode("sibling", {0.0f, 0.0f, -5.0f}, &parent);                  // same distance as child
    quadNode("far", {0.0f, 0.0f, 30.0f});
    scene_.update(0.0f);
    // Disabled and with its components hidden, the child must still be found below: picking goes
    // by neither state.
    child.setEnabled(false);
    for (SceneNodeComponent* component : child.getComponents())
        component->asRenderable()->setVisible(false);

    const Vector3 origin{0.5f, 0.0f, 0.0f};
    float distance = 0.0f;
    // The first hit is the parent at 10, although the child and the visible, enabled sibling are
    // both nearer at 5. This shows that the flag ends the search early and does not merely filter
    // out hidden nodes.
    EXPECT_EQ(ScenePicking::pickNearestNode(origin, kForward, scene_.getWorld(), kFar, true, false, &distance),
              &parent);
    EXPECT_FLOAT_EQ(distance, 10.0f);
    // The nearest is the hidden, disabled child; its sibling at the same distance does not replace it.
    EXPECT_EQ(ScenePicking::pickNearestNode(origin, kForward, scene_.getWorld(), kFar, false, false, &distance),
              &child);
    EXPECT_FLOAT_EQ(distance, 5.0f);
    // Through the transparent half only the alpha-free test hits.
    EXPECT_EQ(ScenePicking::pickNearestNode({-0.5f, 0.0f, 0.0f}, kForward, scene_.getWorld(), kFar, false, false),
              nullptr);
    EXPECT_EQ(ScenePicking::pickNearestNode({-0.5f, 0.0f, 0.0f}, kForward, scene_.getWorld(), kFar, false, true),
              &child);
    // The nearest quad is 5 away, so a limit of 4 leaves nothing to hit.
    EXPECT_EQ(ScenePicking::pickNearestNode(origin, kForward, scene_.getWorld(), 4.0f, false, false), nullptr);
}

// Scaled by 2 the quad spans -2..2, so x = 1.5 is on it and 2.5 is beside it. Measured in the
// node's own space the distance would be 3; the expected 6 is in world units.
TEST_F(ScenePickingTest, ScaledNodeReportsWorldDistance)
{
    SceneNode& node = quadNode("scaled", {0.0f, 0.0f, 6.0f});
    node.setScale(2.0f);
    scene_.update(0.0f);
    float distance = 0.0f;
    ASSERT_TRUE(ScenePicking::pickNode({1.5f, 1.5f, 0.0f}, kForward, node, kFar, false, &distance));
    EXPECT_FLOAT_EQ(distance, 6.0f);
    EXPECT_FALSE(ScenePicking::pickNode({2.5f, 0.0f, 0.0f}, kForward, node, kFar, false, &distance));
}

// The ray runs from the camera's position to the point on the far plane, so its direction at the
// right edge is half the width, 512, over the far distance of 100. It is not parallel to the view
// axis, as one might expect of an orthographic camera.
TEST_F(ScenePickingTest, OrthographicRaysFanOutTowardsTheFarPlane)
{
    SceneCameraOrtho* camera = scene_.createCameraOrtho("ortho", 1024.0f, 768.0f, 1.0f, 100.0f, 0);
    scene_.getWorld().attachChild(*camera);
    scene_.update(0.0f);
    camera->updateView(1024.0f / 768.0f);
    Vector3 origin, direction;
    ScenePicking::screenToRay(1.0f, 0.0f, *camera, origin, direction);
    expectNear(direction, normalized({512.0f, 0.0f, 100.0f}));
    // Dividing by the direction's z scales the ray to z = 1, so the origin sits on the near plane,
    // here at (5.12, 0, 1).
    expectNear(origin, direction * (1.0f / direction.z));
    ScenePicking::screenToRay(0.0f, -1.0f, *camera, origin, direction);
    expectNear(direction, normalized({0.0f, -384.0f, 100.0f}));
}

// A camera at (0, 0, -10) looking along z; the half-transparent quad at the
// world's origin, moved sideways so the screen centre falls on a solid or a
// transparent texel. Orthographic rays meet the quad at the centre only.
TEST_F(ScenePickingTest, ScreenPointsPickThroughBothCameraKinds)
{
    SceneCamera* cameras[] = {scene_.createCameraOrtho("ortho", 8.0f, 8.0f, 1.0f, 10.0f, 0),
                              scene_.createCameraPerspective("perspective", 90.0f, 1.0f, 100.0f)};
    SceneNode& quad = quadNode("quad", {});
    for (SceneCamera* camera : cameras)
    {
        scene_.getWorld().attachChild(*camera);
        camera->setPosition({0.0f, 0.0f, -10.0f});
    }
    const struct
    {
        float quadX;
        bool noAlpha;
        bool hit;
    } cases[] = {{-0.5f, false, true}, {0.5f, false, false}, {0.5f, true, true}, {3.0f, true, false}};
    for (SceneCamera* camera : cameras)
        for (const auto& k : cases)
        {
            // With the quad at x = -0.5 the centre ray meets its local x = 0.5, a solid texel; at
            // 0.5 it meets local x = -0.5, a transparent one. At 3 the quad spans 2..4 and is
            // missed even without the alpha test.
            quad.setPosition({k.quadX, 0.0f, 0.0f});
            scene_.update(0.0f);
            camera->updateView(1.0f);
            Vector3 origin, direction;
            ScenePicking::screenToRay(0.0f, 0.0f, *camera, origin, direction);
            // The near distance is 1 for both cameras, so the ray starts at z = -9 and has 9 left
            // to the quad.
            expectNear(origin, {0.0f, 0.0f, -9.0f});
            float distance = 0.0f;
            SceneNode* picked =
                ScenePicking::pickNearestNode(origin, direction, scene_.getWorld(), kFar, true, k.noAlpha, &distance);
            EXPECT_EQ(picked, k.hit ? &quad : nullptr) << camera->getName().text << " quad x " << k.quadX;
            if (picked)
            {
                EXPECT_NEAR(distance, 9.0f, 1e-4f);
            }
        }
    // Off centre the perspective ray runs to the point drawn there.
    quad.setPosition({0.0f, 0.0f, 0.0f});
    scene_.update(0.0f);
    cameras[1]->updateView(1.0f);
    Vector3 origin, direction;
    // With 90 degrees of view the half width at a distance of 10 is 10, so 0.05 across the screen
    // is x = 0.5 in the quad's plane, again a solid texel.
    ScenePicking::screenToRay(0.05f, 0.0f, *cameras[1], origin, direction);
    float distance = 0.0f;
    ASSERT_EQ(ScenePicking::pickNearestNode(origin, direction, scene_.getWorld(), kFar, true, false, &distance), &quad);
    expectNear(origin + direction * distance, {0.5f, 0.0f, 0.0f});
}

// A copy of a skinned subtree draws (and is picked on) the same deformed mesh.
TEST_F(ScenePickingTest, SkinCopiesArePickedOnTheSharedDeformedMesh)
{
    SceneNode* root = scene_.createNode("root");
    scene_.getWorld().attachChild(*root);
    SceneBone* bone = scene_.createBone("bone");
    root->attachChild(*bone);
    bone->setPosition({5.0f, 0.0f, 0.0f});
    SceneNode* owner = scene_.createNode("owner");
    root->attachChild(*owner);
    MeshPtr mesh = quadMesh();
    {
        MeshVertexData& vd = mesh->lockVertices();
        // Adds one weight per vertex to the finished quad. A weight of 1 ties each vertex fully to
        // the single bone, so the quad moves with the bone as a whole.
        vd.setFormat(MeshVertexData::VF_BlendWeights, 1);
        vd.setNumWeights(1);
        vd.setNumVertices(4);
        for (uint32_t i = 0; i < 4; ++i)
            vd.getWeights()[i] = 1.0f;
        mesh->unlockVertices();
    }
    auto* skin = new SkinComponent(mesh->createInst(material(false).get()).get());
    owner->attachComponent(skin);
    skin->addBone(bone, Matrix44());
    // Cloned after the bone was added to the skin, so that the copy has a bone and a skin to
    // deform. The clone keeps the node names, which is how its own bone and owner are found below.
    SceneNode* copy = root->clone(scene_);
    scene_.getWorld().attachChild(*copy);
    copy->setPosition({0.0f, 10.0f, 0.0f});
    copy->findNode("bone")->setPosition({-5.0f, 0.0f, 0.0f});
    scene_.update(0.0f);

    // The copy updated last: both show its deformation, each in its own place.
    SceneNode* copyOwner = copy->findNode("owner");
    // The copy's bone at x = -5 puts the shared quad at -6..-4, and -4.5 is hit on the original as
    // well as 10 higher on the copy.
    EXPECT_TRUE(ScenePicking::pickNode({-4.5f, 0.0f, -1.0f}, kForward, *owner, kFar, false));
    EXPECT_TRUE(ScenePicking::pickNode({-4.5f, 10.0f, -1.0f}, kForward, *copyOwner, kFar, false));
    // Neither the undeformed place around 0 nor the 4..6 that the original's own bone would give
    // may be hit.
    EXPECT_FALSE(ScenePicking::pickNode({0.0f, 0.0f, -1.0f}, kForward, *owner, kFar, false));
    EXPECT_FALSE(ScenePicking::pickNode({4.5f, 0.0f, -1.0f}, kForward, *owner, kFar, false));
}

TEST_F(ScenePickingTest, VectorHelpers)
{
    // The draws are consumed in the order z, y, x: 0 becomes -1, 32767 becomes 1 and 16383 lands
    // just below 0. There are exactly three, and a fourth draw would read from an empty vector.
    std::vector<int> draws = {0, 32767, 16383};
    Random15::setSource([&draws] {
        const int value = draws.front();
        draws.erase(draws.begin());
        return value;
    });
    const Vector3 v = Math::randomUnitCubeVector();
    // The source refers to the local list, so it has to be taken out again before the list goes
    // out of scope.
    Random15::setSource({});
    expectNear(v, {16383.0f / 32767.0f * 2.0f - 1.0f, 1.0f, -1.0f});

    const float quarter = std::numbers::pi_v<float> / 2.0f;
    expectNear(Math::rotateAroundAxis({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, quarter), {0.0f, 1.0f, 0.0f});
    // A quarter turn about z maps (x, y) to (-y, x) and leaves z alone, so (1, 2, 3) becomes (-2,
    // 1, 3).
    expectNear(Math::rotateAroundAxis({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, quarter), {-2.0f, 1.0f, 3.0f});
    expectNear(Math::cross({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), {0.0f, 0.0f, 1.0f});
}
} // namespace
