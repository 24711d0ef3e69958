#pragma once

#include "fsm/location/puzzles/minigame_base.h"
#include "fsm/location/puzzles/puzzle_active.h"
#include "fsm/location/puzzles/puzzle_init.h"
#include "fsm/location/puzzles/puzzle_solved.h"
#include "fsm/location/puzzles/puzzle_solved_idle.h"
#include "spec/location/location.h"

#include "fini/ex/state_impl.h"

#include <string>
#include <vector>

// A mini-game for the tests built on the shared chain alone: registered as
// "test_chain" with the test puzzle's model, solved by a click on any object
// of its scene. Every state of the chain notes its entry.
namespace ChainBoard
{
inline constexpr const char* registryId = "test_chain";
inline constexpr const char* rewardSound = "/sound/sfx/drip.ogg";

// The states entered, by class name, and what else happened, across entries.
std::vector<std::string>& journal();

class Puzzle : public Fini::Ex::State<FsmStates::Location, Puzzle, 1, FsmStates::LocationStates::Puzzles::MinigameBase>
{
public:
    Puzzle();
    ~Puzzle() override;
};

class Init;
class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, FsmStates::LocationStates::Puzzles::PuzzleInit>
{
public:
    Init();
};

class Active : public Fini::Ex::State<Puzzle, Active, 0, FsmStates::LocationStates::Puzzles::PuzzleActive>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);

private:
    void endPlayForSkip() override;
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, FsmStates::LocationStates::Puzzles::PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, FsmStates::LocationStates::Puzzles::PuzzleSolved>
{
public:
    Solved();
};
}
