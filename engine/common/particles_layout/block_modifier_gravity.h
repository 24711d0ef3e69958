#pragma once

#include "engine/common/particles_layout/block_families.h"

#include "engine/internals/math/vector3.h"

// "Gravity": velocity + gravity x dt written into a vector parameter.
class BlockModifierGravity : public BlockModifier
{
public:
    static constexpr const wchar_t* kTypeName = L"Gravity";

    BlockModifierGravity();

    // After the position: "gravity" with "x", "y", "z"; a "value" there
    // instead means (0, -value, 0) and wins over the three.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    std::unique_ptr<ParticleModifier> exportTo(ParticlesLayoutExporter& exporter) override;

    const Vector3& gravity() const { return gravity_; }

private:
    Vector3 gravity_{0.0f, -9.8f, 0.0f};
};
