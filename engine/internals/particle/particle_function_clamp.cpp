/*
 * Limits the input to the two bounds, with a missing input giving 0.
 */
#include "engine/internals/particle/particle_function_clamp.h"

#include "engine/internals/logger/logger.h"

float ParticleFunctionClamp::getValue(const ParticleIterator& particle) const
{
    ORB_CHECK(inputX_);
    if (!inputX_)
        return 0.0f;
    const float x = inputX_->getValue(particle);
    // A NaN input fails the comparison and becomes the upper bound.
    const float atMostUpper = upper_ > x ? x : upper_;
    return atMostUpper > lower_ ? atMostUpper : lower_;
}
