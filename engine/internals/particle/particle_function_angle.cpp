/*
 * Computes a vector input's x/y angle through atan2, so (0, 1) gives 90; a missing input is
 * checked and gives 0.
 */
#include "engine/internals/particle/particle_function_angle.h"

#include "engine/internals/logger/logger.h"

#include <cmath>

float ParticleFunctionAngle::getValue(const ParticleIterator& particle) const
{
    ORB_CHECK(input_);
    if (!input_)
        return 0.0f;
    constexpr float kDegreesPerRadian = 57.29578f;
    const Vector3 v = input_->getValue(particle);
    return std::atan2(v.y, v.x) * kDegreesPerRadian;
}
