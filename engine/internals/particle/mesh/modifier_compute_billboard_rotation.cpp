/*
 * Computes the rotations that make quads face the camera and stores them per particle for a later
 * step to read. The camera is first brought into the space the particles' positions are in.
 */
#include "engine/internals/particle/mesh/modifier_compute_billboard_rotation.h"

#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"

namespace ParticleMesh
{
void ModifierComputeBillboardRotation::modifyMesh(ModifierContext& context)
{
    const SceneCamera* camera = context.view.getCamera();
    if (!camera)
        return;
    Vector3 cameraPosition = camera->getWorldPosition();
    Vector3 forward = camera->getWorldRotation().rotate(Math::axisZ);
    const SceneNode* node = context.component.getParent();
    // Particles not emitted in world space are relative to the parent node, so the parent's
    // position and rotation are taken off the camera.
    if (!context.emitter.isWorldEmitting() && node)
    {
        const Quaternion& r = node->getWorldRotation();
        // For a unit quaternion, negating x, y and z gives the inverse rotation.
        const Quaternion inverse(-r.x, -r.y, -r.z, r.w);
        cameraPosition = inverse.rotate(cameraPosition - node->getWorldPosition());
        forward = inverse.rotate(forward);
    }

    if (context.view.isOrthographic())
    {
        // Parallel view rays make the direction the same everywhere, so positions are not read.
        const Quaternion facing = Quaternion::fromDirection(Vector3(), forward);
        for (ParticleIterator it = context.emitter.begin(); it; ++it)
            rotations_.setValue(it, facing);
        return;
    }
    for (ParticleIterator it = context.emitter.begin(); it; ++it)
    {
        const Matrix44 basis = Matrix44::fromDirectionUp(positions_.getValue(it), cameraPosition, Math::axisY);
        rotations_.setValue(it, basis.toQuaternion());
    }
}
}
