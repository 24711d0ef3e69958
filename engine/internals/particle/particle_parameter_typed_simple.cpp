/*
 * Fills the slots of newborn particles from a distribution, with one shared draw or one draw each.
 */
#include "engine/internals/particle/particle_parameter_typed_simple.h"

#include "engine/internals/particle/particle_emitter.h"

template <class T>
void ParticleParameterTypedSimple<T>::initNewParticles(ParticleIterator range)
{
    if (burstCollective_)
    {
        const T value = distribution_->generate();
        for (; range; ++range)
            values_[range.index()] = value;
        return;
    }
    // Draws follow the order of the chain, one per particle.
    for (; range; ++range)
        values_[range.index()] = distribution_->generate();
}

template <class T>
void ParticleParameterTypedSimple<T>::resize(unsigned capacity)
{
    values_.resize(capacity, T{});
}

// The member definitions live here, so a new value type needs a line here and its extern twin in
// the header.
template class ParticleParameterTypedSimple<float>;
template class ParticleParameterTypedSimple<Vector3>;
template class ParticleParameterTypedSimple<Quaternion>;
template class ParticleParameterTypedSimple<ParticleMesh::IndexRange>;
template class ParticleParameterTypedSimple<ParticleMesh::TextureLayoutPos>;
