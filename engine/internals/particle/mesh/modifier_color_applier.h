#pragma once

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/mesh/particle_mesh_modifier.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_mesh_types.h"

namespace ParticleMesh
{
// Gives every vertex of a particle's quad its colour: rgb and alpha clamped
// to 0..1, alpha faded by the component's opacity, packed ARGB.
class ModifierColorApplier : public Modifier
{
public:
    ModifierColorApplier(ParticleFunctionOutput<IndexRange>& ranges, ParticleFunctionOutput<Vector3>& colours,
                         ParticleFunctionOutput<float>& alphas)
        : ranges_(ranges), colours_(colours), alphas_(alphas)
    {
    }

    void modifyMesh(ModifierContext& context) override;

private:
    ParticleFunctionOutput<IndexRange>& ranges_;
    ParticleFunctionOutput<Vector3>& colours_;
    ParticleFunctionOutput<float>& alphas_;
};
}
