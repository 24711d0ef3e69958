#pragma once

#include "engine/common/particles_layout/block_families.h"

// "Move": position + velocity x dt written into a vector parameter.
class BlockModifierVelocityMove : public BlockModifier
{
public:
    static constexpr const wchar_t* kTypeName = L"Move";

    BlockModifierVelocityMove();

    std::unique_ptr<ParticleModifier> exportTo(ParticlesLayoutExporter& exporter) override;
};
