/*
 * Picks the shared applier for a numeric animation id. The caller gets a static object that it
 * must not delete, or null for an id outside the four cases.
 */
#include "engine/internals/engine/scene_node_animation_set.h"

#include "engine/internals/engine/scene_node_appliers.h"

const SceneNodeAnimationSet::Applier* SceneNodeAnimationSet::createApplier(int id) const
{
    switch (id)
    {
    case SAA_Position:
        return &SceneNodePositionAnimationApplier::instance();
    case SAA_Rotation:
        return &SceneNodeRotationAnimationApplier::instance();
    case SAA_Alpha3d:
        return &SceneNodeRenderableOpacityAnimationApplier::instance();
    case SAA_CameraFov:
        return &SceneCameraFovApplier::instance();
    default:
        return nullptr;
    }
}
