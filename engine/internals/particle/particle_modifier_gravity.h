/*
 * Accelerates particles by a constant vector, reading velocity from one connector and writing it
 * to another. When both lead to the same parameter, the change builds up from frame to frame.
 */
#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_modifier.h"
#include "engine/internals/particle/particle_storage_typed.h"

// velocity + gravity x dt. Needs both connectors; without one it logs and skips the frame.
class ParticleModifierGravity : public ParticleModifier
{
public:
    // Either pointer may be null; those given must stay valid while the modifier runs.
    ParticleModifierGravity(ParticleFunctionOutput<Vector3>* velocityInput,
                            ParticleStorageTyped<Vector3>* velocityOutput, const Vector3& gravity)
        : velocityInput_(velocityInput), velocityOutput_(velocityOutput), gravity_(gravity)
    {
    }

    const Vector3& gravity() const { return gravity_; }

protected:
    void modifyParticlesImpl(ParticleEmitter& emitter, float dt) override;

private:
    ParticleFunctionOutput<Vector3>* velocityInput_;
    ParticleStorageTyped<Vector3>* velocityOutput_;
    Vector3 gravity_;
};
