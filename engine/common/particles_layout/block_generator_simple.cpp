/*
 * Holds the five distributions that control particle bursts and carries them between XML and a
 * runtime generator. The constructor provides a complete set of defaults, and loading falls back
 * to the same values for the three that a layout may leave out. Export hands over the distribution
 * pointers themselves.
 */
#include "engine/common/particles_layout/block_generator_simple.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_xml.h"
#include "engine/internals/particle/particle_generator_simple.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace
{
// Makes a new object on each call, so phase and inactive time, which both start at 0, do not share
// one distribution.
DistributionPtr<float> fixed(float value)
{
    return new DistributionFixed<float>(value);
}

// Only a missing child gives the default; a child that is present goes through loadDistribution.
// The caller builds the default before the lookup, and it is dropped when not needed.
template <class T>
DistributionPtr<T> loadOptional(const TiXmlElement& element, const char* name, DistributionPtr<T> absent)
{
    const TiXmlElement* child = element.FirstChildElement(name);
    return child ? loadDistribution<T>(child) : absent;
}
}

BlockGeneratorSimple::BlockGeneratorSimple()
    : BlockGenerator(kTypeName), phase_(fixed(0.0f)), time_(fixed(0.1f)),
      burst_(new DistributionFixed<unsigned int>(1)), activeTime_(fixed(1.0f)), inactiveTime_(fixed(0.0f))
{
}

// Writes all five, including those still at their defaults. Loading finds them by name, so their
// order among the children does not matter.
void BlockGeneratorSimple::save(TiXmlElement& element) const
{
    BlockGenerator::save(element);
    saveDistribution<float>(*phase_, TiXmlExt::addChildElement(&element, "phase_distribution"));
    saveDistribution<float>(*time_, TiXmlExt::addChildElement(&element, "time_distribution"));
    saveDistribution<unsigned int>(*burst_, TiXmlExt::addChildElement(&element, "burst_distribution"));
    saveDistribution<float>(*activeTime_, TiXmlExt::addChildElement(&element, "active_time_distribution"));
    saveDistribution<float>(*inactiveTime_, TiXmlExt::addChildElement(&element, "inactive_time_distribution"));
}

void BlockGeneratorSimple::load(const TiXmlElement& element)
{
    BlockGenerator::load(element);
    // Everything is read into locals first. If one read throws, the five members keep their
    // earlier values as a matching set, although the base class has already loaded its own part.
    DistributionPtr<float> phase = loadOptional<float>(element, "phase_distribution", fixed(0.0f));
    DistributionPtr<float> time =
        loadDistribution<float>(TiXmlExt::getFirstChildChecked(&element, "time_distribution"));
    DistributionPtr<unsigned int> burst =
        loadDistribution<unsigned int>(TiXmlExt::getFirstChildChecked(&element, "burst_distribution"));
    DistributionPtr<float> activeTime = loadOptional<float>(element, "active_time_distribution", fixed(1.0f));
    DistributionPtr<float> inactiveTime = loadOptional<float>(element, "inactive_time_distribution", fixed(0.0f));

    phase_ = std::move(phase);
    time_ = std::move(time);
    burst_ = std::move(burst);
    activeTime_ = std::move(activeTime);
    inactiveTime_ = std::move(inactiveTime);
}

std::unique_ptr<ParticleGenerator> BlockGeneratorSimple::exportTo(ParticlesLayoutExporter&)
{
    // The pointers are passed without being moved, so the block keeps its distributions and can be
    // saved or exported again.
    return std::make_unique<ParticleGeneratorSimple>(phase_, time_, burst_, activeTime_, inactiveTime_);
}
