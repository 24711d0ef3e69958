/*
 * Moves the lock-pick and its mask together: with a shift of -30 both ways, (371, 469) puts the
 * mask at (341, 439), at equal depth.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_lockpick_view.h"

#include "engine/internals/engine/scene_object2d.h"

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
void LockpickView::place(float x, float y) const
{
    place(x, y, lockpick->getPosition().z);
}

void LockpickView::place(float x, float y, float z) const
{
    lockpick->setPosition(Vector3(x, y, z));
    mask->setPosition(Vector3(x + maskShift.x, y + maskShift.y, z));
}
}
