#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/particle/particle_generator.h"

// Bursts of particles at drawn intervals, within alternating active and
// inactive periods of drawn lengths.
class ParticleGeneratorSimple : public ParticleGenerator
{
public:
    // An interval below this stops the generator entirely.
    static constexpr float kMinInterval = 0.0001f;
    // Toggles of the period flag per update.
    static constexpr int kMaxPeriodToggles = 100;
    // Bursts per update; keeps an absurd accumulator (a huge phase, an
    // interval too small to subtract) from stalling the frame. The rest waits
    // for the next update.
    static constexpr unsigned kMaxBurstsPerUpdate = 100000;

    // Phase fixed 0, interval fixed 0.1, burst fixed 1, active time fixed 1, inactive time fixed 0.
    ParticleGeneratorSimple();
    ParticleGeneratorSimple(DistributionPtr<float> phase, DistributionPtr<float> time,
                            DistributionPtr<unsigned int> burst, DistributionPtr<float> activeTime,
                            DistributionPtr<float> inactiveTime);

    void update(ParticleEmitter& emitter, float dt) override;
    // true restarts: interval, burst size, accumulator = phase x interval, active period.
    void onActiveChanged(bool active) override;
    void reset() override;

    const DistributionPtr<float>& phase() const { return phase_; }
    const DistributionPtr<float>& time() const { return time_; }
    const DistributionPtr<unsigned int>& burst() const { return burst_; }
    const DistributionPtr<float>& activeTime() const { return activeTime_; }
    const DistributionPtr<float>& inactiveTime() const { return inactiveTime_; }

    float interval() const { return interval_; }
    float accumulator() const { return accumulator_; }
    bool inActivePeriod() const { return inActivePeriod_; }
    float periodTimer() const { return periodTimer_; }

private:
    void restart();

    DistributionPtr<float> phase_;
    DistributionPtr<float> time_;
    DistributionPtr<unsigned int> burst_;
    DistributionPtr<float> activeTime_;
    DistributionPtr<float> inactiveTime_;
    float interval_ = 0.0f;
    float accumulator_ = 0.0f;
    unsigned burstSize_ = 0;
    bool inActivePeriod_ = false;
    float periodTimer_ = 0.0f;
};
