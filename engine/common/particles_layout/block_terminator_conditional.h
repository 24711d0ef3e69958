#pragma once

#include "engine/common/particles_layout/block_families.h"

// "Terminator: v1 < v2": a particle dies when its first value is below its second.
class BlockTerminatorConditional : public BlockTerminator
{
public:
    static constexpr const wchar_t* kTypeName = L"Terminator: v1 < v2";

    BlockTerminatorConditional();

    std::unique_ptr<ParticleTerminator> exportTo(ParticlesLayoutExporter& exporter) override;
};
