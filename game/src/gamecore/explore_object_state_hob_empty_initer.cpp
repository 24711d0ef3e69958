/*
 * Supplies one named node without content as the view, and no mask.
 */
#include "game/src/gamecore/explore_object_state_hob_empty_initer.h"

#include "engine/internals/engine/scene.h"

namespace Gamecore::Sections
{
SceneNode* ExploreObjectStateHobEmptyIniter::initState(Scene& scene)
{
    return scene.createNode(CrcString("empty"));
}
}
