/*
 * Declares a function that lets three separate float functions supply the components of one
 * vector, each read once per call.
 */
#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

// (x, y, z) from three float inputs.
class ParticleFunctionJoin : public ParticleFunction, public ParticleFunctionOutput<Vector3>
{
public:
    ParticleFunctionJoin(ParticleFunctionOutput<float>* inputX, ParticleFunctionOutput<float>* inputY,
                         ParticleFunctionOutput<float>* inputZ)
        : inputX_(inputX), inputY_(inputY), inputZ_(inputZ)
    {
    }

    Vector3 getValue(const ParticleIterator& particle) const override;

private:
    // All three are borrowed, and the same function may serve for more than one component.
    ParticleFunctionOutput<float>* inputX_;
    ParticleFunctionOutput<float>* inputY_;
    ParticleFunctionOutput<float>* inputZ_;
};
