/*
 * Finds the front object under a point in one pass, remembering the best hit and its depth; the
 * list must not contain null pointers.
 */
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_piece_pick.h"

#include "engine/internals/engine/scene_object2d.h"

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
std::optional<int> findNearestHit(const std::vector<SceneObject2d*>& objects, float x, float y)
{
    std::optional<int> found;
    float nearest = 0.0f;
    for (int index = 0; index < static_cast<int>(objects.size()); ++index)
    {
        const SceneObject2d& object = *objects[index];
        // `nearest` has no meaning before the first hit, hence the test of `found`.
        if (found && !(object.getPosition().z < nearest))
            continue;
        if (object.hitTest(x, y))
        {
            found = index;
            nearest = object.getPosition().z;
        }
    }
    return found;
}
}
