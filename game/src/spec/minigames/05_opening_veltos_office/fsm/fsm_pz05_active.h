#pragma once

#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05.h"
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_carrying_lockpick.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_push_gauge.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"
#include "fini/state_impl.h"

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
// The lock-pick lies under its slot. A click on it takes it; one still pushed
// (a slot was just set) goes on pushing.
class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    struct EventGoToMoveHorzVert : Fini::EventTyped<EventGoToMoveHorzVert>
    {
    };

    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventGoToMoveHorzVert& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    Puzzle& puzzle_;
};

// The cursor carries the lock-pick along the row without a held button;
// rising far enough above the point where it was taken starts the push.
class MoveHorizontal : public Fini::Ex::State<Active, MoveHorizontal, 0, CarryingLockpick>
{
public:
    MoveHorizontal();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
};

// The cursor pushes the current slot's lock part up; at the top the slot is
// set when it is the next of the sequence, and every set slot drops otherwise.
class MoveVertical : public Fini::Ex::State<Active, MoveVertical, 0, CarryingLockpick>
{
public:
    MoveVertical();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);

private:
    // True when the push set the slot and the chain starts again.
    bool pushAtTop(std::int32_t shift);

    Gamecore::Puzzles::OpeningVeltosOffice::PushGauge gauge_;
    int springOutSound_ = -1;
    int springInSound_ = -1;
};
}
