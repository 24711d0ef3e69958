/*
 * Checks the noise curve that shapes a bolt, then the bolt's strip, texture, flicker and copying.
 * Random draws are scripted, so expected positions and offsets can be worked out by hand, and a
 * log capture shows which checks and errors were raised. The bolt tests share a fixture whose
 * make() creates and attaches a bolt; most then set its points, call refresh() and read the mesh's
 * vertex data.
 */
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/noise_function.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A flat curve at `value`: amplitude 0, wide limits.
NoiseFunction::Settings flat(float value)
{
    return {value, 0.0f, 0.5f, -100.0f, 100.0f};
}

// A curve has 100 samples. The two ends hold the start value, which leaves 98 to draw. Sample 49
// comes first, one step from the start value; each half is then split the same way, going on from
// the value just made with a damped step: 24 lies between 0 and 49, 12 between 0 and 24, 74
// between 49 and 99.
TEST(NoiseFunctionTest, StepsShrinkByTheDampingAndClampingComesBeforeTheStep)
{
    ScriptedRandom random{0}; // every step goes up
    const NoiseFunction free({0.0f, 1.0f, 0.5f, -100.0f, 100.0f});
    EXPECT_EQ(random.drawn(), 98u) << "one draw per inner sample";
    EXPECT_FLOAT_EQ(free.getSamples()[0], 0.0f);
    EXPECT_FLOAT_EQ(free.getSamples()[99], 0.0f);
    EXPECT_FLOAT_EQ(free.getSamples()[49], 1.0f);  // 0 + 1
    EXPECT_FLOAT_EQ(free.getSamples()[24], 1.5f);  // then + 0.5
    EXPECT_FLOAT_EQ(free.getSamples()[12], 1.75f); // then + 0.25
    EXPECT_FLOAT_EQ(free.getSamples()[74], 1.5f);  // the right half continues from sample 49

    // Clamping after the step would give 0.5 for both samples, so these values fix the order. A
    // sample may thus end up outside the limits by the step added last.
    const NoiseFunction clamped({0.0f, 1.0f, 0.5f, -10.0f, 0.5f});
    EXPECT_FLOAT_EQ(clamped.getSamples()[49], 1.0f) << "beyond the maximum by one step";
    EXPECT_FLOAT_EQ(clamped.getSamples()[24], 1.0f) << "clamped to 0.5, then + 0.5";

    random.script({99}); // every step goes down
    const NoiseFunction down({0.0f, 1.0f, 0.5f, -100.0f, 100.0f});
    EXPECT_FLOAT_EQ(down.getSamples()[49], -1.0f);
    EXPECT_FLOAT_EQ(down.getSamples()[24], -1.5f);
}

TEST(NoiseFunctionTest, InterpolatesBetweenSamplesAndGuardsItsRange)
{
    ScriptedRandom random{0};
    const NoiseFunction noise({0.0f, 1.0f, 0.5f, -100.0f, 100.0f});
    const auto& s = noise.getSamples();
    EXPECT_FLOAT_EQ(noise(0.0f), s[0]);
    // 100 samples span 99 intervals, so an input of 49.5 / 99 falls halfway between samples 49 and
    // 50.
    EXPECT_FLOAT_EQ(noise(49.5f / 99.0f), (s[49] + s[50]) / 2.0f);
    EXPECT_FLOAT_EQ(noise(1.0f), s[99]);

    LogCapture log;
    for (const float bad : {-0.5f, 1.5f, kNaN})
    {
        log.clear();
        const float value = noise(bad);
        EXPECT_TRUE(log.hasFailedCheck("interp >= 0.f && interp <= 1.f")) << bad;
        EXPECT_EQ(value, bad > 1.0f ? s[99] : s[0]) << bad;
    }
}

class LightningTest : public ::testing::Test
{
protected:
    // The bolt's texture offset is the first draw; the curve's draws follow.
    Lightning& make(const NoiseFunction::Settings& settings, int offsetDraw = 37)
    {
        random_.script({offsetDraw, 0});
        Lightning* lightning = Lightning::create(scene_, settings, CrcString("bolt"));
        scene_.getWorld().attachChild(*lightning);
        return *lightning;
    }

    static const MeshVertexData& vertices(const Lightning& lightning) { return lightning.getMesh()->getVertexData(); }
    static Vector3 position(const Lightning& lightning, std::uint32_t i)
    {
        return vertices(lightning).getPositions()[i];
    }

    // Declared before the scene, so the scripted draws and the log capture are ready when it is
    // built and still there when it is torn down.
    ScriptedRandom random_;
    LogCapture log_;
    Scene scene_{"lightning"};
};

TEST_F(LightningTest, ASectionIsPlacedAtEachMidpointInDepthFirstOrderWithTransparentEnds)
{
    Lightning& bolt = make(flat(0.0f));
    bolt.setSource({0, 0});
    bolt.setTarget({50, 0});
    bolt.refresh();

    const MeshVertexData& data = vertices(bolt);
    ASSERT_EQ(data.getNumVertices(), 12u) << "5 sections";
    const MeshIndexData& indices = bolt.getMesh()->getIndexData();
    ASSERT_EQ(indices.getNumIndices(), 12u);
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(indices.getIndices()[i], i);

    // Section 2 halves the bolt, 1 halves its first part, 3 and then 4 the rest.
    const float x[6] = {0.0f, 12.5f, 25.0f, 37.5f, 43.75f, 50.0f};
    // The lightning texture is twice as wide as high: one repeat per 10 x 1.75 x 2 units.
    const float repeat = 35.0f;
    // Cross-section j owns vertices 2j and 2j + 1, which share one u: at j = 2 it is 0.37 + 25 /
    // 35, about 1.084. The spacing is uneven because indices are halved in whole numbers but
    // lengths exactly: (0 + 5) / 2 = 2 lies at 25.
    for (std::uint32_t j = 0; j < 6; ++j)
    {
        const bool end = j == 0 || j == 5;
        for (std::uint32_t k = 0; k < 2; ++k)
        {
            const std::uint32_t v = 2 * j + k;
            EXPECT_NEAR(position(bolt, v).x, x[j], 1e-4f) << v;
            EXPECT_NEAR(position(bolt, v).y, k == 0 ? -10.0f : 10.0f, 2e-2f) << v;
            EXPECT_EQ(position(bolt, v).z, 0.0f);
            EXPECT_EQ(data.getColours()[v], end ? 0x00FFFFFFu : 0xFFFFFFFFu) << v;
            EXPECT_NEAR(data.getTexChannelCoords(0)[std::size_t(2) * v], 0.37f + x[j] / repeat, 1e-5f) << v;
            EXPECT_EQ(data.getTexChannelCoords(0)[2 * v + 1], float(k)) << v;
        }
    }
}

TEST_F(LightningTest, TheMidpointMovesAlongTheSideByTheCurveDampedPerLevelAndFlippedForEvenSeeds)
{
    // Two sections: one midpoint, made with seed 2 (even: pushed against the
    // side vector (0, -1)) by 0.95^2 x 0.1 of the bolt's length 20.
    Lightning& bolt = make(flat(0.1f));
    bolt.setSource({0, 0});
    bolt.setTarget({20, 0});
    bolt.refresh();
    ASSERT_EQ(vertices(bolt).getNumVertices(), 6u);
    // 0.9025 x 0.1 x 20 = 1.805, so the pair lies at y = -8.195 and 11.805.
    const float lift = 0.95f * 0.95f * 0.1f * 20.0f;
    EXPECT_NEAR(position(bolt, 2).x, 10.0f, 1e-4f);
    EXPECT_NEAR(position(bolt, 2).y, lift - 10.0f, 2e-2f);
    EXPECT_NEAR(position(bolt, 3).y, lift + 10.0f, 2e-2f);

    // Wider: the strip doubles and the texture repeats half as often.
    bolt.setWidth(20.0f);
    bolt.refresh();
    EXPECT_NEAR(position(bolt, 3).y - position(bolt, 2).y, 40.0f, 40.0f * 0.002f);
    // Index 4 is the u of vertex 2. It follows the bent path, not x: the way to the raised
    // midpoint is about 10.16, and 0.37 + 10.16 / 70 is about 0.515.
    EXPECT_NEAR(vertices(bolt).getTexChannelCoords(0)[4], 0.37f + std::hypot(10.0f, lift) / 70.0f, 1e-4f);
}

// One case of a target or section length that gives no ordinary strip: `vertices` is the expected
// count, and `logged` tells whether the section length is refused with an error.
struct DegenerateBolt
{
    const char* name;
    Vector2 target;
    float sectionLength;
    std::uint32_t vertices;
    bool logged;
};

class LightningDegenerateTest : public LightningTest, public ::testing::WithParamInterface<DegenerateBolt>
{
};

TEST_P(LightningDegenerateTest, BuildsABoundedStripOrNone)
{
    const DegenerateBolt& c = GetParam();
    Lightning& bolt = make(flat(0.0f));
    bolt.setSource({0, 0});
    bolt.setTarget(c.target);
    log_.clear();
    bolt.setSectionLength(c.sectionLength);
    bolt.refresh();
    EXPECT_EQ(vertices(bolt).getNumVertices(), c.vertices);
    EXPECT_EQ(bolt.getMesh()->getIndexData().getNumIndices(), c.vertices);
    // A strip of n vertices has n - 2 triangles; for 0 vertices the unsigned subtraction would
    // wrap, hence the condition.
    EXPECT_EQ(bolt.getMesh()->getNumPolygons(), c.vertices < 3 ? 0u : c.vertices - 2);
    EXPECT_EQ(log_.count("is not a positive number; the bolt is not drawn"), c.logged ? 1u : 0u);
    if (c.vertices == 2)
    {
        // One cross-section, transparent, at the target: nothing to see.
        for (std::uint32_t v = 0; v < 2; ++v)
            EXPECT_EQ(vertices(bolt).getColours()[v] >> 24, 0u);
    }

    // A good length brings the bolt back.
    bolt.setSectionLength(10.0f);
    // 59 / 10 is cut down to 5 whole sections; the remainder does not add one.
    bolt.setTarget({59, 0});
    bolt.refresh();
    EXPECT_EQ(vertices(bolt).getNumVertices(), 12u) << "5 sections";
}

// The section count is the bolt's length over the section length, cut to a whole number: 5 / 10
// gives 0 and leaves one cross-section, while 100 / 1e-6 would ask for 100 million and is capped.
// A section length that is not positive and finite gives no vertices and one log line; a NaN
// target is not logged.
INSTANTIATE_TEST_SUITE_P(
    Bolts, LightningDegenerateTest,
    ::testing::Values(DegenerateBolt{"ShorterThanASection", {5, 0}, 10.0f, 2, false},
                      DegenerateBolt{"SourceOnTarget", {0, 0}, 10.0f, 2, false},
                      DegenerateBolt{"TargetNotANumber", {kNaN, 0}, 10.0f, 2, false},
                      DegenerateBolt{"ZeroSectionLength", {100, 0}, 0.0f, 0, true},
                      DegenerateBolt{"NegativeSectionLength", {100, 0}, -10.0f, 0, true},
                      DegenerateBolt{"SectionLengthNotANumber", {100, 0}, kNaN, 0, true},
                      DegenerateBolt{"InfiniteSectionLength", {100, 0}, kInf, 0, true},
                      DegenerateBolt{
                          "TinySectionLengthIsCapped", {100, 0}, 1e-6f, 2 * Lightning::kMaxSections + 2, false},
                      DegenerateBolt{"HugeBoltIsCapped", {1e30f, 0}, 10.0f, 2 * Lightning::kMaxSections + 2, false}),
    [](const ::testing::TestParamInfo<DegenerateBolt>& info) { return info.param.name; });

TEST_F(LightningTest, ASourceOnItsTargetPutsEveryVertexOnTheSource)
{
    Lightning& bolt = make(flat(0.0f));
    bolt.setSource({7, 8});
    bolt.setTarget({7, 8});
    bolt.refresh();
    // A bolt without length has no direction to widen across, so both vertices sit on the source
    // instead of to either side of it.
    ASSERT_EQ(vertices(bolt).getNumVertices(), 2u);
    for (std::uint32_t v = 0; v < 2; ++v)
    {
        EXPECT_EQ(position(bolt, v).x, 7.0f);
        EXPECT_EQ(position(bolt, v).y, 8.0f);
    }
}

struct Flicker
{
    float speed;
    std::vector<float> steps;
    std::vector<bool> redrawn; // after each step
};

class LightningFlickerTest : public LightningTest, public ::testing::WithParamInterface<Flicker>
{
};

TEST_P(LightningFlickerTest, DrawsANewOffsetOncePastTheFlickerPeriod)
{
    const Flicker& c = GetParam();
    Lightning& bolt = make(flat(0.0f));
    bolt.setFlickerSpeed(c.speed);
    int next = 1;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
    {
        const float before = bolt.getTextureOffset();
        // Each script() call also restarts the draw count, and `next` differs from the values used
        // before, so a redraw shows both in drawn() and in the offset: 1 gives 0.01.
        random_.script({next});
        bolt.postUpdate(c.steps[i]);
        if (c.redrawn[i])
        {
            EXPECT_EQ(random_.drawn(), 1u) << "step " << i;
            EXPECT_FLOAT_EQ(bolt.getTextureOffset(), float(next) / 100.0f) << "step " << i;
            ++next;
        }
        else
        {
            EXPECT_EQ(random_.drawn(), 0u) << "step " << i;
            EXPECT_EQ(bolt.getTextureOffset(), before) << "step " << i;
        }
    }
}

// At speed 1, 0.03 + 0.03 = 0.06 is past the period; counting then starts afresh, so 0.05 alone is
// not enough but 0.05 + 0.01 is. At speed 2 a step of 0.03 suffices, and at speed 0 even 10 does
// not.
INSTANTIATE_TEST_SUITE_P(Speeds, LightningFlickerTest,
                         ::testing::Values(Flicker{1.0f, {0.03f, 0.03f, 0.05f, 0.01f}, {false, true, false, true}},
                                           Flicker{2.0f, {0.03f, 0.03f}, {true, true}},
                                           Flicker{0.0f, {1.0f, 10.0f}, {false, false}}));

TEST_F(LightningTest, ANewOffsetReshapesTheBolt)
{
    // The amplitude must not be 0 here: on a flat curve another offset reads the same value, and
    // the bolt would not move.
    Lightning& bolt = make({0.0f, 0.3f, 0.7f, -0.3f, 0.3f});
    bolt.setTarget({400, 0});
    bolt.refresh();
    // 400 units make 40 sections, so cross-section 20 is the midpoint of the whole bolt, and
    // vertex 40 is the first of its pair.
    const Vector3 before = position(bolt, 2 * 20);
    random_.script({71});
    bolt.postUpdate(0.1f);
    bolt.refresh();
    EXPECT_NE(position(bolt, 2 * 20).y, before.y);
}

TEST_F(LightningTest, TextureAndMaterialGoToTheMeshComponentsInstance)
{
    Lightning& bolt = make(flat(0.0f));
    ASSERT_TRUE(bolt.getTexture());
    EXPECT_EQ(bolt.getTexture()->getTextureResource().getName().text, "/engine/textures/lightning");
    MaterialInst* inst = bolt.getMeshComponent()->getSubsetMaterial(0);
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->getMaterial()->getName().text, "/materials/lightning");
    EXPECT_EQ(inst->getParams().getTexture(MaterialParams::TextureDiffuse), bolt.getTexture());

    bolt.setTexture(nullptr);
    // A null texture removes the parameter's entry instead of leaving a null in it.
    EXPECT_EQ(inst->getParams().findEntry(MaterialParams::TextureDiffuse), inst->getParams().endEntry());
    bolt.refresh(); // still builds its strip without a picture

    const boost::intrusive_ptr<TextureInst> white = TextureMan::instance()->loadResource("/common/white")->createInst();
    bolt.setTexture(white.get());
    const boost::intrusive_ptr<Material> quad = MaterialMan::instance()->loadResource("/materials/quad_tex");
    // This replaces the material instance, so `inst` is only compared from here on, and the
    // texture has to be carried over to the new one.
    bolt.setMaterial(*quad);
    MaterialInst* replaced = bolt.getMeshComponent()->getSubsetMaterial(0);
    ASSERT_NE(replaced, inst);
    EXPECT_EQ(replaced->getMaterial(), quad.get());
    EXPECT_EQ(replaced->getParams().getTexture(MaterialParams::TextureDiffuse), white.get());
}

TEST_F(LightningTest, ACopyLogsThatCopiesAreUnsupportedAndHasNothingToDraw)
{
    Lightning& bolt = make(flat(0.0f));
    bolt.setTarget({100, 0});
    log_.clear();
    // The copy is not attached to a node, so this pointer owns it; being local, it is destroyed
    // before the fixture's scene.
    std::unique_ptr<SceneNode> copy(bolt.clone(scene_));
    EXPECT_TRUE(log_.contains("debug check (noentry)"));
    EXPECT_TRUE(log_.contains("Lightning::Lightning"));
    auto& copied = dynamic_cast<Lightning&>(*copy);
    EXPECT_EQ(copied.getMesh(), nullptr);
    for (SceneNodeComponent* component : copied.getComponents())
        EXPECT_EQ(component->asMeshComponent(), nullptr);
    EXPECT_EQ(copied.getNoise().getMin(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(copied.getNoise().getMax(), std::numeric_limits<float>::max());

    log_.clear();
    copied.refresh();
    EXPECT_TRUE(log_.hasFailedCheck("mesh_"));
    // The original keeps its own.
    bolt.refresh();
    // 100 / 10 = 10 sections, hence 2 x 10 + 2 vertices.
    EXPECT_EQ(vertices(bolt).getNumVertices(), 22u);
}
} // namespace
