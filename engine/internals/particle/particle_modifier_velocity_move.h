/*
 * Integrates position from velocity, one step per frame. The velocity used is the one its input
 * gives at that moment, so a modifier that changes it earlier in the same frame already affects
 * this move.
 */
#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_modifier.h"
#include "engine/internals/particle/particle_storage_typed.h"

// position + velocity x dt. Needs all three connectors; without one it logs and skips the frame.
class ParticleModifierVelocityMove : public ParticleModifier
{
public:
    ParticleModifierVelocityMove(ParticleFunctionOutput<Vector3>* positionInput,
                                 ParticleFunctionOutput<Vector3>* velocityInput,
                                 ParticleStorageTyped<Vector3>* positionOutput)
        : positionInput_(positionInput), velocityInput_(velocityInput), positionOutput_(positionOutput)
    {
    }

protected:
    void modifyParticlesImpl(ParticleEmitter& emitter, float dt) override;

private:
    ParticleFunctionOutput<Vector3>* positionInput_;
    ParticleFunctionOutput<Vector3>* velocityInput_;
    // Usually pays off as the same parameter as the position input, since only then do the steps
    // add up.
    ParticleStorageTyped<Vector3>* positionOutput_;
};
