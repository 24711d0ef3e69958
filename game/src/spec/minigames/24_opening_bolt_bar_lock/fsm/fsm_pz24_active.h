#pragma once

#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24.h"

#include "fini/event.h"
#include "fini/state_impl.h"

#include <cstdint>

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
// The lock-pick rests at its slot until it is taken by its grab area; one
// still pushed up (a part just went up) goes on pushing.
class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    struct EventGoToMoveHorzVert : Fini::EventTyped<EventGoToMoveHorzVert>
    {
    };

    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventGoToMoveHorzVert& event);
    Fini::Result react(const LocationEvents::DragAndDrop& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    Puzzle& puzzle_;
};

// Held, the lock-pick follows the cursor sideways one slot per move past the
// distance; the cursor far enough up starts the push once it stands still.
class MoveHorizontal : public Fini::State<Active, MoveHorizontal, 0>
{
public:
    MoveHorizontal();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Puzzle& puzzle_;
};

// Held, the lock-pick pushes the current slot's part up as far as the cursor
// rose. At the top the part stays up when it is next in the sequence; out of
// turn it drops every other part.
class MoveVertical : public Fini::State<Active, MoveVertical, 0>
{
public:
    MoveVertical();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Fini::Result move(int y);
    Fini::Result release();
    // Fully up: whether the part stays.
    bool pushToTop(std::int32_t slot);

    Puzzle& puzzle_;
    std::int32_t lastShift_ = 0;
    int springOutSfx_ = -1;
    int springInSfx_ = -1;
    // A part out of turn is answered once a push.
    bool refusalSaid_ = false;
};
}
