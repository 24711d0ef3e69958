#include "particle/particle_modifier_velocity_move.h"

#include "logger/logger.h"
#include "particle/particle_emitter.h"

void ParticleModifierVelocityMove::modifyParticlesImpl(ParticleEmitter& emitter, float dt)
{
    ORB_CHECK(positionInput_ && velocityInput_ && positionOutput_);
    if (!(positionInput_ && velocityInput_ && positionOutput_))
        return;
    for (ParticleIterator it = emitter.begin(); it; ++it)
    {
        const Vector3 position = positionInput_->getValue(it);
        const Vector3 velocity = velocityInput_->getValue(it);
        positionOutput_->setValue(it, position + velocity * dt);
    }
}
