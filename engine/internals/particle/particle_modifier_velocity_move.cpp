/*
 * Moves every live particle along its velocity for one frame, by slot arrays if all three
 * connectors have them, otherwise along the chain.
 */
#include "engine/internals/particle/particle_modifier_velocity_move.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_slot_pass.h"

void ParticleModifierVelocityMove::modifyParticlesImpl(ParticleEmitter& emitter, float dt)
{
    ORB_CHECK(positionInput_ && velocityInput_ && positionOutput_);
    if (!(positionInput_ && velocityInput_ && positionOutput_))
        return;
    if (modifyParticlesBySlot(
            emitter, *positionOutput_,
            [dt](const Vector3& position, const Vector3& velocity) { return position + velocity * dt; },
            *positionInput_, *velocityInput_))
        return;
    for (ParticleIterator it = emitter.begin(); it; ++it)
    {
        // Position is read before velocity for each particle, which fixes the order of draws for
        // inputs that compute or draw at each read.
        const Vector3 position = positionInput_->getValue(it);
        const Vector3 velocity = velocityInput_->getValue(it);
        positionOutput_->setValue(it, position + velocity * dt);
    }
}
