/*
 * Lets a component detach itself from its owner on destruction and archives its deletion mark.
 */
#include "engine/internals/engine/scene_node_component.h"

#include "engine/internals/serialize/serialize_archive.h"

SceneNodeComponent::~SceneNodeComponent()
{
    if (owner_)
        owner_->detachComponent(this);
}

void SceneNodeComponent::serialize(SerializeArchive& arc)
{
    arc % markedForDestruction_;
}
