/*
 * Adds one frame of gravity to every live particle's velocity, by slot arrays where possible,
 * otherwise along the chain.
 */
#include "engine/internals/particle/particle_modifier_gravity.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_slot_pass.h"

void ParticleModifierGravity::modifyParticlesImpl(ParticleEmitter& emitter, float dt)
{
    ORB_CHECK(velocityInput_ && velocityOutput_);
    if (!(velocityInput_ && velocityOutput_))
        return;
    const Vector3 change = gravity_ * dt;
    if (modifyParticlesBySlot(
            emitter, *velocityOutput_, [change](const Vector3& velocity) { return velocity + change; },
            *velocityInput_))
        return;
    // Reached only when the slot pass wrote nothing, so no particle gets the change twice.
    for (ParticleIterator it = emitter.begin(); it; ++it)
        velocityOutput_->setValue(it, velocityInput_->getValue(it) + change);
}
