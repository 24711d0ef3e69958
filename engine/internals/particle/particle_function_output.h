#pragma once

#include "particle/particle_iterator.h"

// The per-particle value of a function or parameter, read by functions,
// modifiers, terminators and the particle mesh.
template <class T>
class ParticleFunctionOutput
{
public:
    virtual ~ParticleFunctionOutput() = default;

    virtual T getValue(const ParticleIterator& particle) const = 0;
};
