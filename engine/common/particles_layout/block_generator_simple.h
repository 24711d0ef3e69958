#pragma once

#include "engine/common/particles_layout/block_families.h"

#include "engine/internals/distribution/distribution.h"

// "Generator": bursts at drawn intervals within alternating active and
// inactive periods; the exported generator shares the five distributions.
class BlockGeneratorSimple : public BlockGenerator
{
public:
    static constexpr const wchar_t* kTypeName = L"Generator";

    // Phase 0, interval 0.1, burst 1, active time 1, inactive time 0, all fixed.
    BlockGeneratorSimple();

    // "time_distribution" and "burst_distribution" are required; without
    // "phase_distribution", "active_time_distribution" or
    // "inactive_time_distribution" those become fixed 0, 1 and 0.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    std::unique_ptr<ParticleGenerator> exportTo(ParticlesLayoutExporter& exporter) override;

    const DistributionPtr<float>& phase() const { return phase_; }
    const DistributionPtr<float>& time() const { return time_; }
    const DistributionPtr<unsigned int>& burst() const { return burst_; }
    const DistributionPtr<float>& activeTime() const { return activeTime_; }
    const DistributionPtr<float>& inactiveTime() const { return inactiveTime_; }

private:
    DistributionPtr<float> phase_;
    DistributionPtr<float> time_;
    DistributionPtr<unsigned int> burst_;
    DistributionPtr<float> activeTime_;
    DistributionPtr<float> inactiveTime_;
};
