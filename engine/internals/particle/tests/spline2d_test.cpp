/*
 * Checks the wire node that turns two end points with tangents into a textured ribbon. Setters
 * only mark the node as changed when a value differs, and refresh() then rebuilds the vertices, so
 * the tests call it before they look at the mesh. The checks cover the layout of the strip, the
 * change tracking, the effect of the tangent scale and the independence of a copy. The expected
 * numbers rest on the default half width of 5 and the fixed count of 20 segments.
 */
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/spline2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
class Spline2dTest : public ::testing::Test
{
protected:
    // Each spline goes into the scene's world, and the tests use it by reference without deleting
    // it.
    Spline2d& make()
    {
        Spline2d* spline = Spline2d::create(scene_, CrcString("wire"));
        scene_.getWorld().attachChild(*spline);
        return *spline;
    }

    // A straight wire along x from 0 to 100.
    static void straighten(Spline2d& spline, float tangentScale = 1.0f)
    {
        // A point holds its position, its tangent and the scale of that tangent. With tangents as
        // long as the wire and a scale of 1, the segments come out equally long, which the first
        // test relies on.
        spline.setStartPoint({{0, 0, 0}, {100, 0, 0}, tangentScale});
        spline.setEndPoint({{100, 0, 0}, {100, 0, 0}, tangentScale});
    }

    // This is the strip as last built; values set since then do not show in it until refresh().
    static const MeshVertexData& vertices(const Spline2d& spline) { return spline.getMesh()->getVertexData(); }

    LogCapture log_;
    Scene scene_{"splines"};
};

TEST_F(Spline2dTest, AStraightWireIsARibbonOfTwentySegmentsWithTheTextureMirroredPerSegment)
{
    Spline2d& spline = make();
    EXPECT_EQ(spline.getTexture()->getTextureResource().getName().text, "/common/white");
    EXPECT_EQ(spline.getMaterialInst()->getMaterial()->getName().text, "/materials/quad_tex");
    EXPECT_EQ(spline.getMaterialInst()->getParams().getTexture(MaterialParams::TextureDiffuse), spline.getTexture());
    straighten(spline);
    spline.setColour(0x80FF2010u);
    spline.refresh();

    const MeshVertexData& data = vertices(spline);
    // Twenty segments have 21 cross-sections with two vertices each, hence 42. The indices simply
    // count up, as the vertices are already in strip order.
    ASSERT_EQ(data.getNumVertices(), 42u);
    const MeshIndexData& indices = spline.getMesh()->getIndexData();
    ASSERT_EQ(indices.getNumIndices(), 42u);
    for (std::uint32_t i = 0; i < 42; ++i)
    {
        EXPECT_EQ(indices.getIndices()[i], i);
        const Vector3& p = data.getPositions()[i];
        // i / 2 is the cross-section and i % 2 the side. Vertex 7 lies on section 3 at x = 15, on
        // the lower side at y = -5, with texture coordinates (0, 1).
        EXPECT_NEAR(p.x, 5.0f * float(i / 2), 1e-3f) << i;
        EXPECT_NEAR(p.y, i % 2 == 0 ? 5.0f : -5.0f, 5.0f * 0.002f) << i;
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(data.getColours()[i], 0x80FF2010u);
        // The first coordinate alternates between 1 and 0 from one section to the next, so
        // neighbouring segments show the texture in opposite directions.
        EXPECT_EQ(data.getTexChannelCoords(0)[std::size_t(2) * i], (i / 2) % 2 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(data.getTexChannelCoords(0)[2 * i + 1], float(i % 2)) << i;
    }
    EXPECT_FALSE(spline.isChanged());
}

TEST_F(Spline2dTest, OnlyAChangedValueRebuildsTheStrip)
{
    Spline2d& spline = make();
    straighten(spline);
    spline.refresh();
    ASSERT_FALSE(spline.isChanged());

    // Everything set here equals the present value. The half width and the colour were not set
    // before, so 5 and opaque white are the defaults.
    straighten(spline);
    spline.setHalfWidth(5.0f);
    spline.setColour(0xFFFFFFFFu);
    EXPECT_FALSE(spline.isChanged());

    // The lambdas capture nothing, so they convert to plain function pointers. Each entry changes
    // one value, and the changes add up over the loop.
    const struct
    {
        const char* what;
        void (*change)(Spline2d&);
    } changes[] = {
        {"start",
         [](Spline2d& s) {
             s.setStartPoint({{0, 1, 0}, {100, 0, 0}, 1.0f});
         }},
        {"end tangent scale",
         [](Spline2d& s) {
             s.setEndPoint({{100, 0, 0}, {100, 0, 0}, 2.0f});
         }},
        {"half width", [](Spline2d& s) { s.setHalfWidth(8.0f); }},
        {"colour", [](Spline2d& s) { s.setColour(0x12345678u); }},
    };
    for (const auto& c : changes)
    {
        c.change(spline);
        EXPECT_TRUE(spline.isChanged()) << c.what;
        spline.refresh();
        EXPECT_FALSE(spline.isChanged()) << c.what;
    }
    // The start was raised to y = 1 and its tangent is level, so the upper vertex lies one half
    // width above it, at 1 + 8 = 9.
    EXPECT_NEAR(vertices(spline).getPositions()[0].y, 1.0f + 8.0f, 0.05f);
    EXPECT_EQ(vertices(spline).getColours()[0], 0x12345678u);
}

TEST_F(Spline2dTest, DoublingATangentScaleBendsLikeDoublingTheTangent)
{
    Spline2d& scaled = make();
    Spline2d& doubled = make();
    // Twice (50, 80, 0) is the (100, 160, 0) given to the other wire with scale 1; the end points
    // are identical.
    scaled.setStartPoint({{0, 0, 2}, {50, 80, 0}, 2.0f});
    scaled.setEndPoint({{100, 0, 4}, {30, -60, 0}, 1.0f});
    doubled.setStartPoint({{0, 0, 2}, {100, 160, 0}, 1.0f});
    doubled.setEndPoint({{100, 0, 4}, {30, -60, 0}, 1.0f});
    scaled.refresh();
    doubled.refresh();
    bool bent = false;
    for (std::uint32_t i = 0; i < 42; ++i)
    {
        const Vector3& a = vertices(scaled).getPositions()[i];
        const Vector3& b = vertices(doubled).getPositions()[i];
        EXPECT_NEAR(a.x, b.x, 1e-3f) << i;
        EXPECT_NEAR(a.y, b.y, 1e-3f) << i;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << i;
        // Guards against comparing two flat ribbons: a straight wire would keep |y| at about the
        // half width of 5, so a value above 10 proves a curve.
        bent = bent || std::abs(a.y) > 10.0f;
    }
    EXPECT_TRUE(bent);
    // z follows the control points.
    EXPECT_NEAR(vertices(scaled).getPositions()[0].z, 2.0f, 1e-5f);
    // Vertex 41 is the last one and belongs to the end point.
    EXPECT_NEAR(vertices(scaled).getPositions()[41].z, 4.0f, 1e-5f);
}

TEST_F(Spline2dTest, ACopyHasItsOwnStripAndMaterialWithTheSameTexture)
{
    Spline2d& spline = make();
    straighten(spline);
    spline.setHalfWidth(3.0f);
    spline.setColour(0xFF00FF00u);
    spline.refresh();

    std::unique_ptr<SceneNode> node(spline.clone(scene_));
    auto& copy = dynamic_cast<Spline2d&>(*node);
    // The copy takes over the values but not the built strip, so it needs its own refresh() before
    // its vertices can be checked.
    EXPECT_TRUE(copy.isChanged());
    EXPECT_EQ(copy.getStartPoint(), spline.getStartPoint());
    EXPECT_EQ(copy.getEndPoint(), spline.getEndPoint());
    EXPECT_EQ(copy.getHalfWidth(), 3.0f);
    EXPECT_EQ(copy.getColour(), 0xFF00FF00u);
    EXPECT_EQ(copy.getSegments(), 20u);
    EXPECT_NE(copy.getMesh(), spline.getMesh());
    // The texture instance is the copy's own, while the texture resource behind it is shared. The
    // material follows the same pattern.
    EXPECT_NE(copy.getTexture(), spline.getTexture());
    EXPECT_EQ(&copy.getTexture()->getTextureResource(), &spline.getTexture()->getTextureResource());
    EXPECT_NE(copy.getMaterialInst(), spline.getMaterialInst());
    EXPECT_EQ(copy.getMaterialInst()->getMaterial(), spline.getMaterialInst()->getMaterial());
    EXPECT_EQ(copy.getMaterialInst()->getParams().getTexture(MaterialParams::TextureDiffuse), copy.getTexture());
    // There must be exactly one mesh component, tied to the copy's own mesh and material. One left
    // pointing at the original's would draw the wrong strip.
    std::size_t meshComponents = 0;
    for (SceneNodeComponent* component : copy.getComponents())
        if (MeshComponent* mesh = component->asMeshComponent())
        {
            ++meshComponents;
            EXPECT_EQ(mesh->getMeshInst()->getMesh(), copy.getMesh());
            EXPECT_EQ(mesh->getMeshInst()->getMaterialInst(), copy.getMaterialInst());
        }
    EXPECT_EQ(meshComponents, 1u);

    copy.refresh();
    ASSERT_EQ(vertices(copy).getNumVertices(), 42u);
    EXPECT_NEAR(vertices(copy).getPositions()[0].y, 3.0f, 0.01f);
    // Building the copy's strip must leave the original's in place.
    EXPECT_EQ(spline.getMesh()->getVertexData().getNumVertices(), 42u);
    EXPECT_TRUE(log_.messagesAtLevel(1).empty());
}
} // namespace
