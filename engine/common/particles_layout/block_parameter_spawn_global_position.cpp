/*
 * Gives a layout a read-only vector for each particle, built on the exporter's emitter. The
 * constructor adds an output but no input, so there is nothing for a modifier to write through.
 */
#include "engine/common/particles_layout/block_parameter_spawn_global_position.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_parameter_spawn_global_position.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"

BlockParameterSpawnGlobalPosition::BlockParameterSpawnGlobalPosition()
{
    addTypedOutput<Vector3>(L"", true);
}

std::unique_ptr<ParticleParameter> BlockParameterSpawnGlobalPosition::exportTo(ParticlesLayoutExporter& exporter)
{
    auto exported = std::make_unique<ParticleParameterSpawnGlobalPosition>(exporter.emitter());
    exporter.setOutput<Vector3>(getOutput(0), *exported);
    return exported;
}
