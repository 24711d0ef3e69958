/*
 * Declares a float function that limits another function's output to fixed bounds, reading that
 * input anew on each call.
 */
#pragma once

#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

// max(lower, min(x, upper)); with upper below lower the lower bound wins.
class ParticleFunctionClamp : public ParticleFunction, public ParticleFunctionOutput<float>
{
public:
    ParticleFunctionClamp(ParticleFunctionOutput<float>* inputX, float lower, float upper)
        : inputX_(inputX), lower_(lower), upper_(upper)
    {
    }

    float getValue(const ParticleIterator& particle) const override;

private:
    // Borrowed, so it must outlive the reads made through this function.
    ParticleFunctionOutput<float>* inputX_;
    float lower_;
    float upper_;
};
