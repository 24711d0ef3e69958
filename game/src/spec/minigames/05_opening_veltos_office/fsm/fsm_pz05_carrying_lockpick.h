#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/puzzles/cursor_clip.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_config.h"

#include "fini/ex/abstract_state.h"
#include "fini/result.h"

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
class Puzzle;

// While the player carries the lock-pick: the cursor shows holding it and is
// held in the state's rectangle, and the section may not be left.
class CarryingLockpick : public Fini::Ex::AbstractState<CarryingLockpick>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

protected:
    // The cursor is held in that rectangle of the lock-pick's settings.
    explicit CarryingLockpick(Rect Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc::*rect);

    Puzzle& puzzle_;

private:
    CursorClip clip_;
};
}
