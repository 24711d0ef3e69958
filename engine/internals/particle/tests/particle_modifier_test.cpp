/*
 * Checks the per-particle modifiers and the terminator against hand-worked values, by running them
 * straight on an emitter whose particles hold known positions, velocities and ages. Inputs and
 * outputs are connected by pointer, so the tests can cross them over, leave one null or feed in
 * scripted random numbers. Results are read back along the particle chain, the same order in which
 * the values were set. A second fixture thins out forty particles so that the modifiers meet
 * emitters with many and with few live slots.
 */
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_function_distribution_typed.h"
#include "engine/internals/particle/particle_modifier_gravity.h"
#include "engine/internals/particle/particle_modifier_linear_addition.h"
#include "engine/internals/particle/particle_modifier_velocity_move.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/internals/distribution/distribution_random_range.h"
#include "engine/internals/particle/particle_terminator_less.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Three particles with known positions, velocities and ages.
class ModifierTest : public ::testing::Test
{
protected:
    // The expected values in the tests start from these: particle i in chain order has position
    // (i, 0, 0), velocity (1, i, -2) and age i.
    void SetUp() override
    {
        position_ = add<Vector3>();
        velocity_ = add<Vector3>();
        age_ = add<float>();
        emitter_.spawn(3);
        int i = 0;
        for (ParticleIterator it = emitter_.begin(); it; ++it, ++i)
        {
            position_->setValue(it, {float(i), 0, 0});
            velocity_->setValue(it, {1, float(i), -2});
            age_->setValue(it, float(i));
        }
    }

    template <class T>
    ParticleParameterTypedSimple<T>* add()
    {
        auto parameter = std::make_unique<ParticleParameterTypedSimple<T>>(new DistributionFixed<T>());
        ParticleParameterTypedSimple<T>* raw = parameter.get();
        emitter_.addParameter(std::move(parameter));
        return raw;
    }

    template <class T>
    std::vector<T> values(const ParticleParameterTypedSimple<T>& parameter)
    {
        std::vector<T> result;
        for (ParticleIterator it = emitter_.begin(); it; ++it)
            result.push_back(parameter.getValue(it));
        return result;
    }

    LogCapture log_;
    ParticleEmitter emitter_;
    ParticleParameterTypedSimple<Vector3>* position_;
    ParticleParameterTypedSimple<Vector3>* velocity_;
    ParticleParameterTypedSimple<float>* age_;
};

TEST_F(ModifierTest, EachModifierAppliesItsFormulaToEveryParticle)
{
    // For particle 1 the move gives (1, 0, 0) + 0.5 * (1, 1, -2) = (1.5, 0.5, -1). Gravity turns
    // its velocity into (1, 1, -2) + 0.5 * (0, -10, 4) = (1, -4, 0), and ageing adds -2 * 0.25 to
    // its age. These numbers are exact in binary, so plain equality is enough.
    ParticleModifierVelocityMove move(position_, velocity_, position_);
    move.modifyParticles(emitter_, 0.5f);
    EXPECT_EQ(values(*position_), (std::vector<Vector3>{{0.5f, 0, -1}, {1.5f, 0.5f, -1}, {2.5f, 1, -1}}));

    ParticleModifierGravity gravity(velocity_, velocity_, {0, -10, 4});
    gravity.modifyParticles(emitter_, 0.5f);
    EXPECT_EQ(values(*velocity_), (std::vector<Vector3>{{1, -5, 0}, {1, -4, 0}, {1, -3, 0}}));

    ParticleModifierLinearAddition ageing(age_, age_, -2.0f);
    ageing.modifyParticles(emitter_, 0.25f);
    EXPECT_EQ(values(*age_), (std::vector<float>{-0.5f, 0.5f, 1.5f}));
}

TEST_F(ModifierTest, ReadsFromOneParameterAndWritesAnother)
{
    // Input and output need not be one parameter: positions become velocity + (2, 0, 0).
    ParticleFunctionDistributionTyped<Vector3> fixedVelocity(new DistributionFixed<Vector3>({2, 0, 0}));
    ParticleModifierVelocityMove move(velocity_, &fixedVelocity, position_);
    // Particle 2 has velocity (1, 2, -2), so its position becomes (3, 2, -2), with nothing left of
    // the old one.
    move.modifyParticles(emitter_, 1.0f);
    EXPECT_EQ(values(*position_), (std::vector<Vector3>{{3, 0, -2}, {3, 1, -2}, {3, 2, -2}}));
}

TEST_F(ModifierTest, DisabledModifierDoesNothing)
{
    ParticleModifierLinearAddition ageing(age_, age_, 1.0f);
    ageing.setEnabled(false);
    ageing.modifyParticles(emitter_, 1.0f);
    EXPECT_EQ(values(*age_), (std::vector<float>{0, 1, 2}));
}

TEST_F(ModifierTest, MissingConnectorIsLoggedAndTheFrameSkipped)
{
    ParticleModifierVelocityMove move(position_, nullptr, position_);
    move.modifyParticles(emitter_, 1.0f);
    // The check is matched by its source text, so renaming these members in the modifier means
    // changing the string here too.
    EXPECT_TRUE(log_.hasFailedCheck("positionInput_ && velocityInput_ && positionOutput_"));
    ParticleModifierGravity gravity(velocity_, nullptr, {0, -1, 0});
    gravity.modifyParticles(emitter_, 1.0f);
    EXPECT_TRUE(log_.hasFailedCheck("velocityInput_ && velocityOutput_"));
    ParticleModifierLinearAddition ageing(nullptr, age_, 1.0f);
    ageing.modifyParticles(emitter_, 1.0f);
    ParticleTerminatorLess terminator(age_, nullptr);
    terminator.terminateParticles(emitter_, 1.0f);
    EXPECT_TRUE(log_.hasFailedCheck("param1_ && param2_"));
    EXPECT_EQ(values(*position_), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(values(*age_), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(emitter_.liveCount(), 3u);
}

TEST_F(ModifierTest, TerminatorErasesOnlyStrictlyLessParticles)
{
    ParticleFunctionDistributionTyped<float> one(new DistributionFixed<float>(1.0f));
    // A particle goes when the first parameter is strictly below the second. Of ages 0, 1 and 2
    // the first pass takes 0 and the second, with the inputs swapped, takes 2; age 1 is equal both
    // times and stays.
    ParticleTerminatorLess youngerThanOne(age_, &one);
    youngerThanOne.terminateParticles(emitter_, 0.0f);
    EXPECT_EQ(values(*age_), (std::vector<float>{1, 2}));
    ParticleTerminatorLess olderThanOne(&one, age_);
    olderThanOne.terminateParticles(emitter_, 0.0f);
    EXPECT_EQ(values(*age_), (std::vector<float>{1}));
}

TEST_F(ModifierTest, TerminatorDrawsFromADrawingInputOncePerParticleInChainOrder)
{
    // The range below runs from 0 to the largest raw number, so scripted numbers arrive unchanged:
    // 0 < 0 fails, 1 < 5 erases and 2 < 0 fails, which leaves ages 0 and 2.
    ScriptedRandom random({0, 5, 0});
    ParticleFunctionDistributionTyped<float> draw(new DistributionRandomRange<float>(0.0f, float(Random15::kMax)));
    ParticleTerminatorLess youngerThanDraw(age_, &draw);
    youngerThanDraw.terminateParticles(emitter_, 0.0f);
    EXPECT_EQ(random.drawn(), 3u);
    EXPECT_EQ(values(*age_), (std::vector<float>{0, 2}));
}

// Forty particles numbered in birth order, of which a pattern is erased:
// with most slots live the modifiers pass over every slot, with few they
// walk the chain.
class ModifierPassTest : public ModifierTest
{
protected:
    // Expects an empty emitter and a keepEvery above 0. Numbers count the erased particles too.
    // eraseParticle returns the next particle, so the iterator is stepped just for a kept one;
    // stepping after an erase would skip a particle.
    void spawnNumbered(unsigned count, unsigned keepEvery)
    {
        emitter_.spawn(count);
        unsigned i = 0;
        for (ParticleIterator it = emitter_.begin(); it; ++i)
        {
            position_->setValue(it, {float(i), 0, 0});
            velocity_->setValue(it, {0, float(i), 1});
            age_->setValue(it, float(i));
            if (i % keepEvery == 0)
                ++it;
            else
                it = emitter_.eraseParticle(it);
        }
    }
};

TEST_F(ModifierPassTest, LiveParticlesGetTheFormulaWhetherFewOrMostSlotsAreLive)
{
    struct Case
    {
        unsigned keepEvery;
        bool mostSlotsLive;
    };
    // Keeping every second of forty leaves 20, and twice that reaches the end of the used slots.
    // Keeping every seventh leaves 6, numbered 0 to 35, and 12 falls short of it.
    for (const Case& c : {Case{2, true}, Case{7, false}})
    {
        emitter_.clear();
        spawnNumbered(40, c.keepEvery);
        EXPECT_EQ(2 * emitter_.liveCount() >= emitter_.usedSlotEnd(), c.mostSlotsLive);
        // Read before ageing changes them, since the ages double as the survivors' numbers.
        const std::vector<float> numbers = values(*age_);

        ParticleModifierVelocityMove(position_, velocity_, position_).modifyParticles(emitter_, 0.5f);
        ParticleModifierGravity(velocity_, velocity_, {0, -10, 4}).modifyParticles(emitter_, 0.5f);
        ParticleModifierLinearAddition(age_, age_, -2.0f).modifyParticles(emitter_, 0.25f);

        std::vector<Vector3> positions, velocities;
        std::vector<float> ages;
        // The move runs before gravity, so positions use the old velocity (0, n, 1). For n = 7
        // that gives position (7, 3.5, 0.5), velocity (0, 2, 3) and age 6.5.
        for (float n : numbers)
        {
            positions.emplace_back(n, 0.5f * n, 0.5f);
            velocities.emplace_back(0.0f, n - 5, 3.0f);
            ages.push_back(n - 0.5f);
        }
        EXPECT_EQ(values(*position_), positions) << "keeping every " << c.keepEvery;
        EXPECT_EQ(values(*velocity_), velocities) << "keeping every " << c.keepEvery;
        EXPECT_EQ(values(*age_), ages) << "keeping every " << c.keepEvery;
    }
}

TEST_F(ModifierPassTest, ParticleBornInASlotPassedOverWhileFreeStartsFromItsInitialValues)
{
    emitter_.clear();
    spawnNumbered(40, 2);
    ASSERT_GE(2 * emitter_.liveCount(), emitter_.usedSlotEnd()); // passes over the freed slots too
    ParticleModifierVelocityMove move(position_, velocity_, position_);
    for (int frame = 0; frame < 3; ++frame)
        move.modifyParticles(emitter_, 1.0f);
    emitter_.spawn(20); // into the freed slots
    // The newest particles come first, so these are the twenty just born. A slot that kept its old
    // values would show here: number 1, moved on while free, would stand at (1, 3, 3) instead of
    // the origin.
    ParticleIterator it = emitter_.begin();
    for (int i = 0; i < 20; ++i, ++it)
    {
        EXPECT_EQ(position_->getValue(it), Vector3());
        EXPECT_EQ(velocity_->getValue(it), Vector3());
    }
}
}
