#pragma once

#include "engine/internals/interp/track.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

// A curve evaluated at the input's value; the track is the function's own copy.
class ParticleFunctionInterpTrack : public ParticleFunction, public ParticleFunctionOutput<float>
{
public:
    ParticleFunctionInterpTrack(const Interp::Track& track, ParticleFunctionOutput<float>* inputX)
        : track_(track), inputX_(inputX)
    {
    }

    float getValue(const ParticleIterator& particle) const override;

private:
    Interp::Track track_;
    ParticleFunctionOutput<float>* inputX_;
};
