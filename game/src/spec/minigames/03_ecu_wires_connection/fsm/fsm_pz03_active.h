#pragma once

#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/fsm_pz03.h"

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
// Waiting for the player to take a pin.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};

// A pin in hand, following the pointer until the next click puts it down.
class DragPin : public Fini::Ex::State<Puzzle, DragPin, 0, PuzzleActive>
{
public:
    struct Parameters
    {
        int pin = 0;
        int side = 0;
        int x = 0;
        int y = 0;
    };

    DragPin();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    Fini::Result drop(int x, int y);

    Puzzle& puzzle_;
    int pin_;
    int side_;
};
}
