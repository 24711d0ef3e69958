/*
 * Loads layout texts, exports them through ParticlesLayoutExporter and steps the resulting emitter
 * to compare particle values with numbers worked out by hand. A test names what it wants to read
 * with getOutput() while the exporter still holds the emitter, because asking can add parameters
 * and functions to that emitter. It then takes the emitter with retrieveEmitter(), runs update()
 * and reads the outputs through particle iterators. The last tests cover a second retrieval and
 * layouts that validation refuses, where the export has to throw.
 */
#include "engine/common/particles_layout/tests/layout_fixtures.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/common/particles_layout/block_constructor_generic.h"
#include "engine/common/particles_layout/block_parameter_typed.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// One particle's values copied out of the outputs, so that they can be compared after the emitter
// has moved on.
struct Looks
{
    Vector3 position;
    Vector3 size;
    Vector3 rgb;
    float alpha;
    float rotation;
};

// An exported layout whose constructor sources are asked for as the render
// exporter asks for them, before the emitter is taken.
class ExportedLayout
{
public:
    explicit ExportedLayout(const std::string& fileName)
    {
        layout_.loadText(layoutText(fileName));
        // An EXPECT because ASSERT macros return from the function and do not compile in a
        // constructor. After a failure the export is still attempted.
        EXPECT_TRUE(isValid(layout_));
        exporter_ = std::make_unique<ParticlesLayoutExporter>(layout_);
    }

    // Makes the emitter carry what the constructor reads: for moving_sparks.psysl its parameters
    // grow from 3 to 6 and its functions from 1 to 2. Call it before retrieveEmitter(), and before
    // looks(), which reads through the pointers stored here.
    void askForConstructorSources()
    {
        const BlockConstructor& constructor = layout_.constructor();
        position_ = &exporter_->getOutput<Vector3>(constructor.getInput(BlockConstructorGeneric::Position));
        size_ = &exporter_->getOutput<Vector3>(constructor.getInput(BlockConstructorGeneric::Size));
        rgb_ = &exporter_->getOutput<Vector3>(constructor.getInput(BlockConstructorGeneric::Rgb));
        alpha_ = &exporter_->getOutput<float>(constructor.getInput(BlockConstructorGeneric::Alpha));
        rotation_ = &exporter_->getOutput<float>(constructor.getInput(BlockConstructorGeneric::Rotation));
    }

    // Newest particle first.
    std::vector<Looks> looks(ParticleEmitter& emitter) const
    {
        std::vector<Looks> all;
        for (ParticleIterator it = emitter.begin(); it; ++it)
            all.push_back({position_->getValue(it), size_->getValue(it), rgb_->getValue(it), alpha_->getValue(it),
                           rotation_->getValue(it)});
        return all;
    }

    // Declared before exporter_, which is built from it, and therefore destroyed after it.
    ParticlesLayout layout_;
    std::unique_ptr<ParticlesLayoutExporter> exporter_;

private:
    // Null until askForConstructorSources() has run; looks() dereferences these pointers without a
    // check.
    ParticleFunctionOutput<Vector3>* position_ = nullptr;
    ParticleFunctionOutput<Vector3>* size_ = nullptr;
    ParticleFunctionOutput<Vector3>* rgb_ = nullptr;
    ParticleFunctionOutput<float>* alpha_ = nullptr;
    ParticleFunctionOutput<float>* rotation_ = nullptr;
};

// Compares by component with an absolute tolerance, since sums of steps such as 0.1f are not exact
// in float.
void expectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class ParticlesLayoutExporterTest : public ::testing::Test
{
protected:
    // A fixture member exists before the test body starts, so messages from loading are captured
    // as well as those from the export.
    LogCapture log_;
};

TEST_F(ParticlesLayoutExporterTest, ExportsOnlyWhatTheEmitterSideReadsInTheOrderItIsNeeded)
{
    // The constructor's sources are deliberately not asked for, so the counts below are what the
    // modifiers and the terminator need by themselves.
    ExportedLayout exported("moving_sparks.psysl");
    std::unique_ptr<ParticleEmitter> emitter = exported.exporter_->retrieveEmitter();
    ASSERT_TRUE(emitter);

    EXPECT_FALSE(emitter->isWorldEmitting());
    ASSERT_TRUE(emitter->generator());
    ASSERT_TRUE(emitter->terminator());
    EXPECT_EQ(emitter->modifiers().size(), 3u);
    // Position and velocity for "Move", the age for "Linear addition"; the
    // size, colour and alpha feed only the constructor.
    ASSERT_EQ(emitter->parameters().size(), 3u);
    // The order is part of the expectation: position at 0 and age at 2, which leaves 1 for the
    // velocity. Another type would give a null pointer, which the ASSERT stops before it is used.
    auto* position = dynamic_cast<ParticleParameterTypedSimple<Vector3>*>(emitter->parameters()[0].get());
    auto* age = dynamic_cast<ParticleParameterTypedSimple<float>*>(emitter->parameters()[2].get());
    ASSERT_TRUE(position && age);
    // The value storage already has its initial size before the first update.
    EXPECT_EQ(position->values().size(), ParticleEmitter::kInitialCapacity);
    // The runtime parameter shares the block's distribution.
    EXPECT_EQ(
        position->distribution(),
        dynamic_cast<BlockParameterTyped<Vector3>&>(*exported.layout_.parameters()[0]).parameter().distribution());
    // The lifetime function of the terminator.
    EXPECT_EQ(emitter->functions().size(), 1u);
    EXPECT_TRUE(log_.messagesAtLevel(LogLevel::Alert).empty());
}

TEST_F(ParticlesLayoutExporterTest, MovesAgesAndEndsParticlesAsWired)
{
    ExportedLayout exported("moving_sparks.psysl");
    exported.askForConstructorSources();
    // Block 6 is "Move" and its input 1 reads the velocity. The output is requested here because
    // the next statement takes the emitter away from the exporter.
    ParticleFunctionOutput<Vector3>& velocity =
        exported.exporter_->getOutput<Vector3>(exported.layout_.getBlock(6).getInput(1));
    std::unique_ptr<ParticleEmitter> emitter = exported.exporter_->retrieveEmitter();
    // Size, colour and alpha come on top of the three parameters the emitter side needs, and the
    // rotation on top of the lifetime function.
    EXPECT_EQ(emitter->parameters().size(), 6u);
    EXPECT_EQ(emitter->functions().size(), 2u);

    // One birth per 0.1 s; Move runs before Gravity, so a step moves with the old velocity.
    emitter->update(0.1f);
    emitter->update(0.1f);
    // A particle starts at (1, 2, 3) with velocity (2, 0, 0) and already moves in the update that
    // bears it. The newest has made one step, x = 1 + 2 * 0.1 = 1.2. The older one has made two: x
    // = 1.4, and y = 2 - 1 * 0.1 = 1.9, because the first step's gravity shows in the position one
    // step later.
    const std::vector<Looks> looks = exported.looks(*emitter);
    ASSERT_EQ(looks.size(), 2u);
    expectNear(looks[0].position, {1.2f, 2.0f, 3.0f});
    expectNear(looks[1].position, {1.4f, 1.9f, 3.0f});
    // With two particles alive, one step on from the newest reaches the oldest. Gravity took 10 *
    // 0.1 = 1 off its y velocity in both updates, hence -2.
    ParticleIterator oldest = ++emitter->begin();
    expectNear(velocity.getValue(oldest), {2.0f, -2.0f, 0.0f});
    for (const Looks& particle : looks)
    {
        expectNear(particle.size, {0.5f, 0.25f, 0.0f});
        expectNear(particle.rgb, {1.0f, 0.5f, 0.0f});
        EXPECT_EQ(particle.alpha, 1.0f);
        EXPECT_EQ(particle.rotation, 30.0f);
    }

    // A particle lives while its age is at most 0.55: six steps.
    for (int step = 3; step <= 12; ++step)
    {
        emitter->update(0.1f);
        // One birth per step gives 3 at step 3 and 6 at step 6. From step 7 on a birth is matched
        // by an ending, so the count must stay at 6.
        EXPECT_EQ(emitter->liveCount(), unsigned(std::min(step, 6))) << "step " << step;
    }
}

TEST_F(ParticlesLayoutExporterTest, EveryFunctionBlockComputesThroughTheExport)
{
    ExportedLayout exported("function_network.psysl");
    exported.askForConstructorSources();
    std::unique_ptr<ParticleEmitter> emitter = exported.exporter_->retrieveEmitter();
    // Each function block once, however many inputs read it.
    EXPECT_EQ(emitter->functions().size(), exported.layout_.functions().size());

    // Phase 1: the first update fires a burst of 2.
    emitter->update(0.01f);
    const std::vector<Looks> looks = exported.looks(*emitter);
    ASSERT_EQ(looks.size(), 2u);
    for (const Looks& particle : looks)
    {
        // ((((3 + 2) * (4 - 2)) / 2, 3, 2) + (1, 2, 3) - (3, 4, 0)) * 2, scaled by (1, 2, 3)
        expectNear(particle.position, {6.0f, 4.0f, 30.0f});
        // Tracks at the age 0.5: x a looped ramp, y empty, z one constant key.
        expectNear(particle.size, {0.5f, 0.0f, 7.0f});
        // The position's value before the scaling: (5, 3, 2) + (1, 2, 3) is (6, 5, 5), less (3, 4,
        // 0) is (3, 1, 5), times 2 is (6, 2, 10). Scaling that by (1, 2, 3) gives the (6, 4, 30)
        // above.
        expectNear(particle.rgb, {6.0f, 2.0f, 10.0f});
        EXPECT_NEAR(particle.alpha, 5.0f, 1e-5f);
        // The angle of (3, 4, 0) in degrees, about 53.13. The tolerance is wider because floats of
        // that size lie about 4e-6 apart, so a few roundings would use up 1e-5.
        EXPECT_NEAR(particle.rotation, std::atan2(4.0f, 3.0f) * 57.29578f, 1e-4f);
    }
    // The terminator compares 2 with the clamp's 0: nothing ends.
    emitter->update(0.01f);
    // Exactly 2 also shows that the second update fired no further burst.
    EXPECT_EQ(emitter->liveCount(), 2u);
}

TEST_F(ParticlesLayoutExporterTest, FirstFormatSizeAndSpawnPositionReachTheParticles)
{
    ExportedLayout exported("first_format_size.psysl");
    exported.askForConstructorSources();
    std::unique_ptr<ParticleEmitter> emitter = exported.exporter_->retrieveEmitter();
    EXPECT_TRUE(emitter->isWorldEmitting());

    // Set before the update, because the particles born in it take their position from here.
    emitter->setSpawnPosition({4.0f, 5.0f, 6.0f});
    emitter->update(0.5f);
    // Moved away before the values are read: the particles must keep the position they were born
    // with and not follow the emitter.
    emitter->setSpawnPosition({0.0f, 0.0f, 0.0f});
    const std::vector<Looks> looks = exported.looks(*emitter);
    ASSERT_EQ(looks.size(), 3u);
    for (const Looks& particle : looks)
    {
        expectNear(particle.position, {4.0f, 5.0f, 6.0f});
        // The file gives a single float, 0.75, which has to arrive in all three components.
        expectNear(particle.size, {0.75f, 0.75f, 0.75f});
    }
}

TEST_F(ParticlesLayoutExporterTest, TheEmitterIsHandedOverOnce)
{
    ExportedLayout exported("first_format_size.psysl");
    EXPECT_TRUE(exported.exporter_->retrieveEmitter());
    // The first call emptied the exporter, so the second returns null and leaves a failed check in
    // the log instead of throwing.
    EXPECT_FALSE(exported.exporter_->retrieveEmitter());
    EXPECT_TRUE(log_.hasFailedCheck("emitter_.get()"));
}

// Layouts that validation refuses still end their export with an exception.
struct UnvalidatedCase
{
    // Becomes the suffix of the test name, where GoogleTest accepts letters and digits.
    const char* name;
    const char* from;
    const char* to;
};

class ParticlesLayoutExporterUnvalidatedTest : public ::testing::TestWithParam<UnvalidatedCase>
{
protected:
    LogCapture log_;
};

TEST_P(ParticlesLayoutExporterUnvalidatedTest, ThrowsInsteadOfUsingWhatIsMissing)
{
    ParticlesLayout layout;
    layout.loadText(replaced(layoutText("function_network.psysl"), GetParam().from, GetParam().to));
    // Guards the case itself: if the replacement left a valid layout, the throw expected below
    // would prove nothing.
    ASSERT_FALSE(isValid(layout));
    // As the render exporter does: the emitter side, then the constructor's sources.
    auto exportWithConstructor = [&] {
        // Built inside the lambda so that a throw from the exporter's constructor counts as well
        // as one from getOutput().
        ParticlesLayoutExporter exporter(layout);
        // Inputs 0 to 2 are read as vectors and 3 and 4 as floats; the type asked for has to match
        // the input.
        for (std::size_t i = 0; i < 3; ++i)
            exporter.getOutput<Vector3>(layout.constructor().getInput(i));
        for (std::size_t i = 3; i < 5; ++i)
            exporter.getOutput<float>(layout.constructor().getInput(i));
    };
    EXPECT_THROW(exportWithConstructor(), ParticlesLayoutExportError);
    EXPECT_TRUE(log_.contains("Particle layout export failed"));
}

// One case for each kind of fault: a cycle, an input whose connection is removed, and a vector
// input rewired to a float output.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticlesLayoutExporterUnvalidatedTest,
    ::testing::Values(
        // "Add" (5) reads "Div" (8), which depends on "Add" through "Mul" (7).
        UnvalidatedCase{"Circle",
                        "<connection input_block=\"5\" input_index=\"1\" output_block=\"3\" output_index=\"0\" />",
                        "<connection input_block=\"5\" input_index=\"1\" output_block=\"8\" output_index=\"0\" />"},
        UnvalidatedCase{"OpenInput",
                        "<connection input_block=\"19\" input_index=\"1\" output_block=\"14\" output_index=\"0\" />",
                        ""},
        UnvalidatedCase{"FloatReadAsVector",
                        "<connection input_block=\"13\" input_index=\"1\" output_block=\"2\" output_index=\"0\" />",
                        "<connection input_block=\"13\" input_index=\"1\" output_block=\"3\" output_index=\"0\" />"}),
    [](const ::testing::TestParamInfo<UnvalidatedCase>& info) { return std::string(info.param.name); });
}
