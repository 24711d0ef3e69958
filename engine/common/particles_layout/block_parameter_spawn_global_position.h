#pragma once

#include "engine/common/particles_layout/block_families.h"

// "Spawn Global Position": where the carrying node was when each particle was born.
class BlockParameterSpawnGlobalPosition : public BlockParameter
{
public:
    BlockParameterSpawnGlobalPosition();

    std::unique_ptr<ParticleParameter> exportTo(ParticlesLayoutExporter& exporter) override;
};
