#pragma once

#include "engine/common/particles_layout/block_families.h"

// "Linear addition": value + speed x dt written into a float parameter (ages, fades).
class BlockModifierLinearAddition : public BlockModifier
{
public:
    static constexpr const wchar_t* kTypeName = L"Linear addition";

    BlockModifierLinearAddition();

    // After the position: "speed"; an element without it keeps the current speed.
    void save(TiXmlElement& element) const override;
    void load(const TiXmlElement& element) override;

    std::unique_ptr<ParticleModifier> exportTo(ParticlesLayoutExporter& exporter) override;

    float speed() const { return speed_; }

private:
    float speed_ = 1.0f;
};
