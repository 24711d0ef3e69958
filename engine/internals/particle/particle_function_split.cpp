/*
 * Serves one vector input as three float outputs: each output calls its getter here, which reads
 * the whole vector and keeps one component. A null input trips the check and yields 0.
 */
#include "engine/internals/particle/particle_function_split.h"

#include "engine/internals/logger/logger.h"

ParticleFunctionSplit::ParticleFunctionSplit(ParticleFunctionOutput<Vector3>* input)
    : input_(input), outputX_(*this, &ParticleFunctionSplit::getX), outputY_(*this, &ParticleFunctionSplit::getY),
      outputZ_(*this, &ParticleFunctionSplit::getZ)
{
}

float ParticleFunctionSplit::getX(const ParticleIterator& particle) const
{
    // The check only reports, so the null test below is still needed.
    ORB_CHECK(input_);
    return input_ ? input_->getValue(particle).x : 0.0f;
}

float ParticleFunctionSplit::getY(const ParticleIterator& particle) const
{
    ORB_CHECK(input_);
    return input_ ? input_->getValue(particle).y : 0.0f;
}

float ParticleFunctionSplit::getZ(const ParticleIterator& particle) const
{
    ORB_CHECK(input_);
    return input_ ? input_->getValue(particle).z : 0.0f;
}
