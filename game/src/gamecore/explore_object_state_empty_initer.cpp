/*
 * Supplies one bare scene node as the whole view, and no mask.
 */
#include "game/src/gamecore/explore_object_state_empty_initer.h"

#include "engine/internals/engine/scene.h"

namespace Gamecore::Sections
{
SceneNode* ExploreObjectStateEmptyIniter::initState(Scene& scene)
{
    return scene.createNode(CrcString(""));
}
}
