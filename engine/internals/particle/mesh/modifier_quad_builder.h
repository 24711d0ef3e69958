#pragma once

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/mesh/particle_mesh_modifier.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_mesh_types.h"
#include "engine/internals/particle/particle_storage_typed.h"

#include <cstdint>
#include <vector>

namespace ParticleMesh
{
// Writes one quad (4 vertices, 6 indices) per live particle, in live-chain
// order, and records each particle's part of the mesh.
class ModifierQuadBuilder : public Modifier
{
public:
    ModifierQuadBuilder(ParticleFunctionOutput<Vector3>& positions, ParticleFunctionOutput<Quaternion>& rotations,
                        ParticleFunctionOutput<Vector3>& sizes, ParticleStorageTyped<IndexRange>& ranges)
        : positions_(positions), rotations_(rotations), sizes_(sizes), ranges_(ranges)
    {
    }

    void modifyMesh(ModifierContext& context) override;

    // Room kept in the device buffers above the largest size seen.
    static constexpr std::uint32_t kReservePercent = 20;

private:
    ParticleFunctionOutput<Vector3>& positions_;
    ParticleFunctionOutput<Quaternion>& rotations_;
    ParticleFunctionOutput<Vector3>& sizes_;
    ParticleStorageTyped<IndexRange>& ranges_;
    // The index list is handed over whole; kept to avoid a per-frame allocation.
    std::vector<std::uint32_t> indices_;
};
}
