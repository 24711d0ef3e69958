/*
 * Spawns bursts on a timer that advances only in active periods. A restart draws the interval,
 * burst size and period length; each update moves the period timer first, then adds the frame to
 * the accumulator and pays for bursts out of it, one interval each.
 */
#include "engine/internals/particle/particle_generator_simple.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/particle/particle_emitter.h"

ParticleGeneratorSimple::ParticleGeneratorSimple()
    : ParticleGeneratorSimple(new DistributionFixed<float>(0.0f), new DistributionFixed<float>(0.1f),
                              new DistributionFixed<unsigned int>(1), new DistributionFixed<float>(1.0f),
                              new DistributionFixed<float>(0.0f))
{
}

ParticleGeneratorSimple::ParticleGeneratorSimple(DistributionPtr<float> phase, DistributionPtr<float> time,
                                                 DistributionPtr<unsigned int> burst, DistributionPtr<float> activeTime,
                                                 DistributionPtr<float> inactiveTime)
    : phase_(std::move(phase)), time_(std::move(time)), burst_(std::move(burst)), activeTime_(std::move(activeTime)),
      inactiveTime_(std::move(inactiveTime))
{
    // The first active-time draw is overwritten by the restart; it is made
    // all the same so that the sequence of draws stays the authored one.
    periodTimer_ = activeTime_->generate();
    restart();
}

void ParticleGeneratorSimple::restart()
{
    interval_ = time_->generate();
    burstSize_ = burst_->generate();
    // Phase is a head start in intervals: phase 0.5 with interval 0.1 starts at 0.05, so the first
    // burst needs only 0.05 more.
    accumulator_ = phase_->generate() * interval_;
    inActivePeriod_ = true;
    periodTimer_ = activeTime_->generate();
}

void ParticleGeneratorSimple::onActiveChanged(bool active)
{
    if (active)
        restart();
}

void ParticleGeneratorSimple::reset()
{
    interval_ = 0.0f;
    accumulator_ = 0.0f;
    burstSize_ = 0;
    // Called directly, so the restart happens even if the generator is already active; the active
    // flag stays untouched.
    onActiveChanged(true);
}

void ParticleGeneratorSimple::update(ParticleEmitter& emitter, float dt)
{
    if (interval_ < kMinInterval)
        return;

    periodTimer_ -= dt;
    // With active time 1 and inactive time 0, a timer at -0.05 turns inactive, gains 0, turns
    // active again and ends at 0.95, all in one update.
    for (int toggles = 0; periodTimer_ < 0.0f && toggles < kMaxPeriodToggles; ++toggles)
    {
        inActivePeriod_ = !inActivePeriod_;
        periodTimer_ += (inActivePeriod_ ? activeTime_ : inactiveTime_)->generate();
    }
    if (!inActivePeriod_)
        return;

    accumulator_ += dt;
    // With 0.25 accumulated and a fixed interval of 0.1, two bursts spawn and 0.05 stays for
    // later. The interval is tested again each round because every burst draws a new one.
    for (unsigned bursts = 0; interval_ <= accumulator_ && !(interval_ < kMinInterval) && bursts < kMaxBurstsPerUpdate;
         ++bursts)
    {
        accumulator_ -= interval_;
        emitter.spawn(burstSize_);
        interval_ = time_->generate();
        burstSize_ = burst_->generate();
    }
}
