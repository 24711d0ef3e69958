#pragma once

#include "interp/track.h"
#include "particle/particle_function.h"
#include "particle/particle_function_output.h"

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
