#pragma once

#include "engine/internals/particle/particle_iterator.h"

// Per-particle values held in arrays indexed by slot.
class ParticleParameter
{
public:
    ParticleParameter() = default;
    virtual ~ParticleParameter() = default;

    // Gives values to the particles of a spawn range.
    virtual void initNewParticles(ParticleIterator range) {}
    // Grows the per-particle arrays to the emitter's capacity.
    virtual void resize(unsigned capacity) {}

protected:
    ParticleParameter(const ParticleParameter&) = default;
    ParticleParameter& operator=(const ParticleParameter&) = default;
};
