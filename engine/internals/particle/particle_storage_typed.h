#pragma once

#include "particle/particle_iterator.h"

// Where a modifier writes a particle's new value.
template <class T>
class ParticleStorageTyped
{
public:
    virtual ~ParticleStorageTyped() = default;

    virtual void setValue(const ParticleIterator& particle, const T& value) = 0;
};
