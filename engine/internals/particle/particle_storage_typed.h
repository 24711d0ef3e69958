#pragma once

#include "engine/internals/particle/particle_iterator.h"

#include <span>

// Where a modifier writes a particle's new value.
template <class T>
class ParticleStorageTyped
{
public:
    virtual ~ParticleStorageTyped() = default;

    virtual void setValue(const ParticleIterator& particle, const T& value) = 0;
    // The values by slot when a write is a plain array store; empty otherwise.
    virtual std::span<T> mutableSlotValues() { return {}; }
};
