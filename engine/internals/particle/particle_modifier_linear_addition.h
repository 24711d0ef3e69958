/*
 * Changes a per-particle float at a constant rate, reading from one connector and writing to the
 * other.
 */
#pragma once

#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_modifier.h"
#include "engine/internals/particle/particle_storage_typed.h"

// value + speed x dt (ages, fades). Without a connector it logs and skips the frame.
class ParticleModifierLinearAddition : public ParticleModifier
{
public:
    ParticleModifierLinearAddition(ParticleFunctionOutput<float>* valueInput, ParticleStorageTyped<float>* valueOutput,
                                   float speed)
        : valueInput_(valueInput), valueOutput_(valueOutput), speed_(speed)
    {
    }

    float speed() const { return speed_; }

protected:
    void modifyParticlesImpl(ParticleEmitter& emitter, float dt) override;

private:
    ParticleFunctionOutput<float>* valueInput_;
    ParticleStorageTyped<float>* valueOutput_;
    // Change per unit of dt, without any clamping: -0.5 with dt 0.1 lowers the value by 0.05,
    // below zero if it comes to that.
    float speed_;
};
