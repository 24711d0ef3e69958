/*
 * Combines three float inputs into a vector; if even one is missing, none is read and a default
 * vector results.
 */
#include "engine/internals/particle/particle_function_join.h"

#include "engine/internals/logger/logger.h"

Vector3 ParticleFunctionJoin::getValue(const ParticleIterator& particle) const
{
    ORB_CHECK(inputX_ && inputY_ && inputZ_);
    if (!(inputX_ && inputY_ && inputZ_))
        return Vector3();
    const float x = inputX_->getValue(particle);
    const float y = inputY_->getValue(particle);
    const float z = inputZ_->getValue(particle);
    return Vector3(x, y, z);
}
