#pragma once

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/mesh/particle_mesh_modifier.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_storage_typed.h"

namespace ParticleMesh
{
// Turns every quad to face the view's camera: one rotation for all under an
// orthographic camera, one per particle under a perspective one.
class ModifierComputeBillboardRotation : public Modifier
{
public:
    ModifierComputeBillboardRotation(ParticleFunctionOutput<Vector3>& positions,
                                     ParticleStorageTyped<Quaternion>& rotations)
        : positions_(positions), rotations_(rotations)
    {
    }

    void modifyMesh(ModifierContext& context) override;

private:
    ParticleFunctionOutput<Vector3>& positions_;
    ParticleStorageTyped<Quaternion>& rotations_;
};
}
