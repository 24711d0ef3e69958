/*
 * Breaks a vector stream into floats for consumers that take one number per particle. Each output
 * is bound to this object and one getter, so it must not be read after the object is gone. The
 * outputs offer no slot array, so loops reach them through getValue.
 */
#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output_method.h"

// The three components of a vector as three float outputs; each read reads the input anew.
class ParticleFunctionSplit : public ParticleFunction
{
public:
    explicit ParticleFunctionSplit(ParticleFunctionOutput<Vector3>* input);

    float getX(const ParticleIterator& particle) const;
    float getY(const ParticleIterator& particle) const;
    float getZ(const ParticleIterator& particle) const;

    ParticleFunctionOutput<float>& outputX() { return outputX_; }
    ParticleFunctionOutput<float>& outputY() { return outputY_; }
    ParticleFunctionOutput<float>& outputZ() { return outputZ_; }

private:
    // Read once per component, so an input that draws at each read can give x, y and z from
    // different vectors.
    ParticleFunctionOutput<Vector3>* input_;
    ParticleFunctionOutputMethod<float, ParticleFunctionSplit> outputX_;
    ParticleFunctionOutputMethod<float, ParticleFunctionSplit> outputY_;
    ParticleFunctionOutputMethod<float, ParticleFunctionSplit> outputZ_;
};
