// One frame step of a particle emitter holding 10,000 live particles (an age
// terminator, steady bursts of births with random velocities, then move,
// gravity and ageing) beside a plain struct-of-arrays loop doing the same
// integration with the same births and deaths. Before timing, both run from
// one seed and must hold the same particles.
//
// BM_Engine_<path> is the engine, BM_Bare_<path> its baseline. Repetitions run
// interleaved in random order; the last line gives the ratio of the medians:
//   ratio particle_emitter_step wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "engine/internals/distribution/distribution_box.h"
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_function_distribution_typed.h"
#include "engine/internals/particle/particle_generator_simple.h"
#include "engine/internals/particle/particle_modifier_gravity.h"
#include "engine/internals/particle/particle_modifier_linear_addition.h"
#include "engine/internals/particle/particle_modifier_velocity_move.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"
#include "engine/internals/particle/particle_terminator_less.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// 100 births every 0.01 s living 1 s: 10,000 live particles, 100 deaths a step.
constexpr float kStep = 0.01f;
constexpr unsigned kBurst = 100;
constexpr float kLifetime = 1.0f;
constexpr int kWarmUpSteps = 150;
const Vector3 kGravity(0.0f, -9.8f, 0.0f);

float velocityComponent()
{
    const float t = Random15::unit();
    return (1.0f - t) * -1.0f + t * 1.0f;
}

class EngineEffect
{
public:
    EngineEffect()
    {
        position_ = add<Vector3>(new DistributionFixed<Vector3>());
        velocity_ = add<Vector3>(new DistributionBox({-1, -1, -1}, {1, 1, 1}));
        age_ = add<float>(new DistributionFixed<float>(0.0f));
        auto lifetime =
            std::make_unique<ParticleFunctionDistributionTyped<float>>(new DistributionFixed<float>(kLifetime));
        emitter_.setTerminator(std::make_unique<ParticleTerminatorLess>(lifetime.get(), age_));
        emitter_.addFunction(std::move(lifetime));
        emitter_.setGenerator(std::make_unique<ParticleGeneratorSimple>(
            new DistributionFixed<float>(1.0f), new DistributionFixed<float>(kStep),
            new DistributionFixed<unsigned>(kBurst), new DistributionFixed<float>(1e30f),
            new DistributionFixed<float>(0.0f)));
        emitter_.addModifier(std::make_unique<ParticleModifierVelocityMove>(position_, velocity_, position_));
        emitter_.addModifier(std::make_unique<ParticleModifierGravity>(velocity_, velocity_, kGravity));
        emitter_.addModifier(std::make_unique<ParticleModifierLinearAddition>(age_, age_, 1.0f));
    }

    void step() { emitter_.update(kStep); }
    unsigned live() const { return emitter_.liveCount(); }

    // Position, velocity and age of every particle, sorted.
    std::vector<std::array<float, 7>> particles()
    {
        std::vector<std::array<float, 7>> result;
        for (ParticleIterator it = emitter_.begin(); it; ++it)
        {
            const Vector3 p = position_->getValue(it);
            const Vector3 v = velocity_->getValue(it);
            result.push_back({p.x, p.y, p.z, v.x, v.y, v.z, age_->getValue(it)});
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    template <class T>
    ParticleParameterTypedSimple<T>* add(Distribution<T>* distribution)
    {
        auto parameter = std::make_unique<ParticleParameterTypedSimple<T>>(distribution);
        ParticleParameterTypedSimple<T>* raw = parameter.get();
        emitter_.addParameter(std::move(parameter));
        return raw;
    }

    ParticleEmitter emitter_;
    ParticleParameterTypedSimple<Vector3>* position_;
    ParticleParameterTypedSimple<Vector3>* velocity_;
    ParticleParameterTypedSimple<float>* age_;
};

// The same effect in dense arrays: deaths swap the last particle in, births
// append, one burst each time the accumulated time reaches the interval (as
// the generator counts: the phase of one interval gives two bursts at the
// first step).
class BareEffect
{
public:
    void step()
    {
        for (std::size_t i = 0; i < age_.size();)
        {
            if (kLifetime < age_[i])
                removeAt(i);
            else
                ++i;
        }
        for (accumulator_ += kStep; kStep <= accumulator_; accumulator_ -= kStep)
            spawnBurst();
        const std::size_t count = age_.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            px_[i] += vx_[i] * kStep;
            py_[i] += vy_[i] * kStep;
            pz_[i] += vz_[i] * kStep;
        }
        const float gx = kGravity.x * kStep, gy = kGravity.y * kStep, gz = kGravity.z * kStep;
        for (std::size_t i = 0; i < count; ++i)
        {
            vx_[i] += gx;
            vy_[i] += gy;
            vz_[i] += gz;
        }
        for (std::size_t i = 0; i < count; ++i)
            age_[i] += kStep;
    }

    unsigned live() const { return unsigned(age_.size()); }

    std::vector<std::array<float, 7>> particles() const
    {
        std::vector<std::array<float, 7>> result;
        for (std::size_t i = 0; i < age_.size(); ++i)
            result.push_back({px_[i], py_[i], pz_[i], vx_[i], vy_[i], vz_[i], age_[i]});
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    void spawnBurst()
    {
        for (unsigned n = 0; n < kBurst; ++n)
        {
            px_.push_back(0);
            py_.push_back(0);
            pz_.push_back(0);
            vz_.push_back(velocityComponent());
            vy_.push_back(velocityComponent());
            vx_.push_back(velocityComponent());
            age_.push_back(0);
        }
    }

    void removeAt(std::size_t i)
    {
        for (std::vector<float>* array : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &age_})
        {
            (*array)[i] = array->back();
            array->pop_back();
        }
    }

    std::vector<float> px_, py_, pz_, vx_, vy_, vz_, age_;
    float accumulator_ = kStep; // the generator's phase 1 times the interval
};

template <class Effect>
void runSteps(benchmark::State& state)
{
    Effect effect;
    for (int i = 0; i < kWarmUpSteps; ++i)
        effect.step();
    for (auto _ : state)
    {
        effect.step();
        benchmark::ClobberMemory();
    }
    state.counters["live"] = effect.live();
    state.SetItemsProcessed(state.iterations() * effect.live());
}

void BM_Engine_ParticleStep(benchmark::State& state)
{
    runSteps<EngineEffect>(state);
}
BENCHMARK(BM_Engine_ParticleStep);

void BM_Bare_ParticleStep(benchmark::State& state)
{
    runSteps<BareEffect>(state);
}
BENCHMARK(BM_Bare_ParticleStep);

// A baseline holding other particles would time other work.
bool sameParticles()
{
    Random15::seed(1);
    EngineEffect engine;
    for (int i = 0; i < kWarmUpSteps; ++i)
        engine.step();
    Random15::seed(1);
    BareEffect bare;
    for (int i = 0; i < kWarmUpSteps; ++i)
        bare.step();
    if (engine.particles() == bare.particles())
        return true;
    std::fprintf(stderr, "baseline particles differ from the engine's\n");
    return false;
}
}

int main(int argc, char** argv)
{
    if (!sameParticles())
        return 1;
    return BaselineRatio::runInterleaved(
        argc, argv, {{"particle_emitter_step", "BM_Engine_ParticleStep", "BM_Bare_ParticleStep"}}, 9);
}
