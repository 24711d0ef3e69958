/*
 * Declares a vector function with one curve per component, all driven by the same float input.
 */
#pragma once

#include "engine/internals/interp/track.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

// Three curves evaluated at the input's value (read once per curve).
class ParticleFunctionInterpTrack3 : public ParticleFunction, public ParticleFunctionOutput<Vector3>
{
public:
    ParticleFunctionInterpTrack3(const Interp::Track& trackX, const Interp::Track& trackY, const Interp::Track& trackZ,
                                 ParticleFunctionOutput<float>* inputX)
        : trackX_(trackX), trackY_(trackY), trackZ_(trackZ), inputX_(inputX)
    {
    }

    Vector3 getValue(const ParticleIterator& particle) const override;

private:
    // The curves are held by value, so the tracks passed to the constructor need not outlive this
    // object, whereas the input is only pointed to.
    Interp::Track trackX_;
    Interp::Track trackY_;
    Interp::Track trackZ_;
    ParticleFunctionOutput<float>* inputX_;
};
