/*
 * Shares between the two carrying states the hold on the cursor and its picture. Each passes the
 * member of LockpickDesc that names its rectangle, and clip_ is built from it through puzzle_,
 * which must therefore be initialised first.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_carrying_lockpick.h"

#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"

#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
CarryingLockpick::CarryingLockpick(Rect Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc::*rect)
    : puzzle_(ancestor<Puzzle>()), clip_(puzzle_.getWindow(), puzzle_.getLock().getConfig().getLockpick().*rect)
{
}

void CarryingLockpick::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CarryingLockpick, FsmEvents::Update, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result CarryingLockpick::react(const FsmEvents::Update&)
{
    clip_.update();
    // Left unhandled because Puzzle has its own reaction to the update.
    return Fini::Result::unhandled();
}

Fini::Result CarryingLockpick::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    clip_.noteCursorUpdate();
    return Fini::Result::handled();
}
}
