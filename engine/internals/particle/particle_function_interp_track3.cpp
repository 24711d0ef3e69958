/*
 * Builds a vector from three curves, or a default one without an input.
 */
#include "engine/internals/particle/particle_function_interp_track3.h"

#include "engine/internals/logger/logger.h"

Vector3 ParticleFunctionInterpTrack3::getValue(const ParticleIterator& particle) const
{
    ORB_CHECK(inputX_);
    if (!inputX_)
        return Vector3();
    // An input that draws randomly can give each curve a different position.
    const float x = trackX_.evaluate(inputX_->getValue(particle));
    const float y = trackY_.evaluate(inputX_->getValue(particle));
    const float z = trackZ_.evaluate(inputX_->getValue(particle));
    return Vector3(x, y, z);
}
