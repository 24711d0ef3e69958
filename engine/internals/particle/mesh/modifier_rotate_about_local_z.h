/*
 * Declares a mesh step that reads four per-particle values and rewrites vertex positions in place.
 */
#pragma once

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/mesh/particle_mesh_modifier.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_mesh_types.h"

namespace ParticleMesh
{
// Turns each finished quad about its own facing axis through the particle's
// position, by the particle's angle in degrees.
class ModifierRotateAboutLocalZ : public Modifier
{
public:
    // Only references are kept, so the four outputs must outlive this modifier.
    ModifierRotateAboutLocalZ(ParticleFunctionOutput<IndexRange>& ranges, ParticleFunctionOutput<Vector3>& positions,
                              ParticleFunctionOutput<Quaternion>& rotations, ParticleFunctionOutput<float>& angles)
        : ranges_(ranges), positions_(positions), rotations_(rotations), angles_(angles)
    {
    }

    // Each call turns the corners from where they are, so a second call on the same vertices would
    // add the angle again.
    void modifyMesh(ModifierContext& context) override;

private:
    ParticleFunctionOutput<IndexRange>& ranges_;
    ParticleFunctionOutput<Vector3>& positions_;
    // Supplies the axis: the local Z direction after this rotation.
    ParticleFunctionOutput<Quaternion>& rotations_;
    ParticleFunctionOutput<float>& angles_;
};
}
