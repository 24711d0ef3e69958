#pragma once

#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_terminator.h"

// Erases every particle whose first value is strictly less than its second
// (read in that order). Without an input it logs and skips the frame.
class ParticleTerminatorLess : public ParticleTerminator
{
public:
    ParticleTerminatorLess(ParticleFunctionOutput<float>* param1, ParticleFunctionOutput<float>* param2)
        : param1_(param1), param2_(param2)
    {
    }

    void terminateParticles(ParticleEmitter& emitter, float dt) override;

private:
    ParticleFunctionOutput<float>* param1_;
    ParticleFunctionOutput<float>* param2_;
};
