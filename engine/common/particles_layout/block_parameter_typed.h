#pragma once

#include "engine/common/particles_layout/block_families.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"

// "Float" and "Vector3": values drawn at birth from the block's distribution,
// readable through output 0 and writable by the modifiers connected to input 0.
template <class T>
class BlockParameterTyped : public BlockParameter
{
public:
    BlockParameterTyped();

    // After the name: "burstCollective" and "distribution".
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    // A copy of the block's parameter: the same distribution, shared.
    std::unique_ptr<ParticleParameter> exportTo(ParticlesLayoutExporter& exporter) override;

    const ParticleParameterTypedSimple<T>& parameter() const { return parameter_; }
    ParticleParameterTypedSimple<T>& parameter() { return parameter_; }

private:
    ParticleParameterTypedSimple<T> parameter_;
};

extern template class BlockParameterTyped<float>;
extern template class BlockParameterTyped<Vector3>;
