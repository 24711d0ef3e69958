#include "distribution/distribution_fixed.h"
#include "logger/testing/log_capture.h"
#include "particle/particle_emitter.h"
#include "particle/particle_function_distribution_typed.h"
#include "particle/particle_modifier_gravity.h"
#include "particle/particle_modifier_linear_addition.h"
#include "particle/particle_modifier_velocity_move.h"
#include "particle/particle_parameter_typed_simple.h"
#include "particle/particle_terminator_less.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Three particles with known positions, velocities and ages.
class ModifierTest : public ::testing::Test
{
protected:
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
    ParticleTerminatorLess youngerThanOne(age_, &one);
    youngerThanOne.terminateParticles(emitter_, 0.0f);
    EXPECT_EQ(values(*age_), (std::vector<float>{1, 2}));
    ParticleTerminatorLess olderThanOne(&one, age_);
    olderThanOne.terminateParticles(emitter_, 0.0f);
    EXPECT_EQ(values(*age_), (std::vector<float>{1}));
}
}
