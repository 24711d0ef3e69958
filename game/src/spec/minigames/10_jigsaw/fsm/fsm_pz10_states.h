#pragma once

#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
// Entered first and after every drop, turn at rest and skip: the scene is
// built from the model, every batch is brought back into the move area and
// whatever fits joins and locks before the play goes on.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();

private:
    void fitBatchesIntoBounds();
    void attachReadyPieces();

    Puzzle& puzzle_;
};

class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
};

// Waits for a piece to be taken or turned.
class Idle : public Fini::Ex::DefaultState<Active, Idle, 0>
{
public:
    Idle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    Fini::Result take(int x, int y);
    Fini::Result turn(int x, int y);
    // The free piece under the point, if any; a locked one there is remarked on.
    std::optional<int> freePieceAt(int x, int y) const;
    std::optional<int> takeablePieceAt(int x, int y);

    Puzzle& puzzle_;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved() = default;
};
}
