#pragma once

// A computed per-particle value; the concrete classes are also one or more
// ParticleFunctionOutput<T>. A function never owns its inputs.
class ParticleFunction
{
public:
    ParticleFunction() = default;
    ParticleFunction(const ParticleFunction&) = delete;
    ParticleFunction& operator=(const ParticleFunction&) = delete;
    virtual ~ParticleFunction() = default;
};
