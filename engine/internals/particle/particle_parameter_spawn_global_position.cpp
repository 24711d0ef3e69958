/*
 * Stamps the emitter's spawn position on newborn particles and refuses later writes.
 */
#include "engine/internals/particle/particle_parameter_spawn_global_position.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"

void ParticleParameterSpawnGlobalPosition::setValue(const ParticleIterator&, const Vector3&)
{
    ORB_NOENTRY();
}

void ParticleParameterSpawnGlobalPosition::initNewParticles(ParticleIterator range)
{
    // Read once, so all particles of one spawn share the same position.
    const Vector3 position = emitter_->spawnPosition();
    for (; range; ++range)
        positions_[range.index()] = position;
}

void ParticleParameterSpawnGlobalPosition::resize(unsigned capacity)
{
    // Slots that already exist keep their values.
    positions_.resize(capacity, Vector3{});
}
