#pragma once

#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11.h"

#include "fini/ex/state_impl.h"
#include "fini/state_impl.h"

namespace FsmStates::LocationStates::Puzzles::ControlPanelJunction
{
class Active;
class SolvedIdle;
class Solved;

// Passed after every move: the gears are put in order, which finds the
// puzzle solved when the end gear turns.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const PuzzleEvents::GotoInit&) { return Fini::Result::handled(); }
};

// Gears taken from their pegs and put on others by clicks; a right click
// puts the held gear back. A skip sets the solution and enters the puzzle anew.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursorTooltip&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const PuzzleEvents::GotoInit& event);

private:
    // The whole puzzle is entered anew, so that the gears are fitted and
    // ordered from the solved model.
    Fini::Result afterSkip() override;
    // The free gear the object stands for: its own node, or a peg it stands on.
    std::optional<std::uint32_t> freeGearAt(const SceneObject2d* object) const;
    Fini::Result clickWhileHolding(std::uint32_t gear, const SceneObject2d* object);

    Puzzle& puzzle_;
    Gamecore::Puzzles::ControlPanelJunction::Model& model_;
};

// The win sound and sparks, then the common pause.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
