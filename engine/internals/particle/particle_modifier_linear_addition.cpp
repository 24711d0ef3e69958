/*
 * Shifts a float of every live particle by the same amount, computed once per frame.
 */
#include "engine/internals/particle/particle_modifier_linear_addition.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_slot_pass.h"

void ParticleModifierLinearAddition::modifyParticlesImpl(ParticleEmitter& emitter, float dt)
{
    ORB_CHECK(valueInput_ && valueOutput_);
    if (!(valueInput_ && valueOutput_))
        return;
    const float change = speed_ * dt;
    if (modifyParticlesBySlot(
            emitter, *valueOutput_, [change](float value) { return value + change; }, *valueInput_))
        return;
    // The fallback for connectors without full slot arrays; it reads and writes one particle at a
    // time in chain order.
    for (ParticleIterator it = emitter.begin(); it; ++it)
        valueOutput_->setValue(it, valueInput_->getValue(it) + change);
}
