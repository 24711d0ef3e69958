#pragma once

#include "engine/internals/particle/particle_iterator.h"

#include <span>

// The per-particle value of a function or parameter, read by functions,
// modifiers, terminators and the particle mesh.
template <class T>
class ParticleFunctionOutput
{
public:
    virtual ~ParticleFunctionOutput() = default;

    virtual T getValue(const ParticleIterator& particle) const = 0;

    // Ways for per-particle loops to read without a call per particle (see
    // ParticleSlotReader); each holds only where getValue does nothing more.
    // The values by slot when a read is a plain array access; empty otherwise.
    virtual std::span<const T> slotValues() const { return {}; }
    // The value of every read when all reads give one value; null otherwise.
    virtual const T* uniformValue() const { return nullptr; }
};
