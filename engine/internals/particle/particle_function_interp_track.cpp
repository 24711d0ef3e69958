/*
 * Feeds the input's value to the curve as its position; a missing input gives 0.
 */
#include "engine/internals/particle/particle_function_interp_track.h"

#include "engine/internals/logger/logger.h"

float ParticleFunctionInterpTrack::getValue(const ParticleIterator& particle) const
{
    ORB_CHECK(inputX_);
    if (!inputX_)
        return 0.0f;
    return track_.evaluate(inputX_->getValue(particle));
}
