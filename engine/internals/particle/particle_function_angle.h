#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

// The direction of the vector's x/y projection in degrees, -180 to 180; z is ignored.
class ParticleFunctionAngle : public ParticleFunction, public ParticleFunctionOutput<float>
{
public:
    explicit ParticleFunctionAngle(ParticleFunctionOutput<Vector3>* input) : input_(input) {}

    float getValue(const ParticleIterator& particle) const override;

private:
    ParticleFunctionOutput<Vector3>* input_;
};
