#pragma once

#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene_node.h"

// The opacity of the first renderable under the node, the node first and
// then depth first; -1 when there is none.
inline float firstRenderableOpacity(SceneNode& node)
{
    for (SceneNodeComponent* component : node.getComponents())
        if (RenderableComponent* renderable = component->asRenderable())
            return renderable->getOpacity();
    for (SceneNode& child : node.getChildren())
        if (const float value = firstRenderableOpacity(child); value >= 0.0f)
            return value;
    return -1.0f;
}
