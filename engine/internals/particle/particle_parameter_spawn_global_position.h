/*
 * Remembers by slot where each particle was born, so a later change of the emitter's spawn
 * position leaves living particles' values alone.
 */
#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_parameter.h"

#include <vector>

// Each particle's copy of the emitter's spawn position at its birth.
class ParticleParameterSpawnGlobalPosition : public ParticleParameter, public ParticleFunctionOutput<Vector3>
{
public:
    explicit ParticleParameterSpawnGlobalPosition(ParticleEmitter& emitter) : emitter_(&emitter) {}

    Vector3 getValue(const ParticleIterator& particle) const override { return positions_[particle.index()]; }
    // Not writable: logged, nothing stored.
    virtual void setValue(const ParticleIterator& particle, const Vector3& value);

    void initNewParticles(ParticleIterator range) override;
    // Must run before any slot is read or written, as the array starts out empty.
    void resize(unsigned capacity) override;

private:
    ParticleEmitter* emitter_;
    std::vector<Vector3> positions_;
};
