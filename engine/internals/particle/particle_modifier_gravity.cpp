#include "particle/particle_modifier_gravity.h"

#include "logger/logger.h"
#include "particle/particle_emitter.h"

void ParticleModifierGravity::modifyParticlesImpl(ParticleEmitter& emitter, float dt)
{
    ORB_CHECK(velocityInput_ && velocityOutput_);
    if (!(velocityInput_ && velocityOutput_))
        return;
    const Vector3 change = gravity_ * dt;
    for (ParticleIterator it = emitter.begin(); it; ++it)
        velocityOutput_->setValue(it, velocityInput_->getValue(it) + change);
}
