#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_mesh_types.h"
#include "engine/internals/particle/particle_parameter_typed.h"

#include <vector>

// Values drawn from a distribution at birth: once per particle, or once per
// spawn for the whole burst when burst-collective. A copy copies the values
// and the flag and shares the distribution (blocks export by copying).
template <class T>
class ParticleParameterTypedSimple : public ParticleParameterTyped<T>
{
public:
    explicit ParticleParameterTypedSimple(DistributionPtr<T> distribution) : distribution_(std::move(distribution)) {}
    ParticleParameterTypedSimple(const ParticleParameterTypedSimple&) = default;

    T getValue(const ParticleIterator& particle) const override { return values_[particle.index()]; }
    void setValue(const ParticleIterator& particle, const T& value) override { values_[particle.index()] = value; }
    std::span<const T> slotValues() const override { return values_; }
    std::span<T> mutableSlotValues() override { return values_; }

    void initNewParticles(ParticleIterator range) override;
    // New slots get T's zero (the identity for a quaternion).
    void resize(unsigned capacity) override;

    const DistributionPtr<T>& distribution() const { return distribution_; }
    void setDistribution(DistributionPtr<T> distribution) { distribution_ = std::move(distribution); }
    bool burstCollective() const { return burstCollective_; }
    void setBurstCollective(bool collective) { burstCollective_ = collective; }

    const std::vector<T>& values() const { return values_; }

private:
    DistributionPtr<T> distribution_;
    bool burstCollective_ = false;
    std::vector<T> values_;
};

extern template class ParticleParameterTypedSimple<float>;
extern template class ParticleParameterTypedSimple<Vector3>;
extern template class ParticleParameterTypedSimple<Quaternion>;
extern template class ParticleParameterTypedSimple<ParticleMesh::IndexRange>;
extern template class ParticleParameterTypedSimple<ParticleMesh::TextureLayoutPos>;
