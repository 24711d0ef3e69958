#include "fsm/location/puzzles/tests/chain_board.h"

#include "fsm/location/puzzles/puzzle_desc_base.h"
#include "gamecore/tests/test_puzzle.h"

#include "fini/state_registration.h"
#include "gamecore/puzzle_desc.h"

namespace ChainBoard
{
namespace
{
const Gamecore::PuzzleDesc<GamecoreTest::TestPuzzleModel> modelRegistration(registryId);
const FsmStates::LocationStates::PuzzleDesc<Puzzle> stateRegistration(modelRegistration);
const Fini::StateRegistration<Puzzle> puzzleRegistration;
const Fini::StateRegistration<Init> initRegistration;
const Fini::StateRegistration<Active> activeRegistration;
const Fini::StateRegistration<SolvedIdle> solvedIdleRegistration;
const Fini::StateRegistration<Solved> solvedRegistration;

GamecoreTest::TestPuzzleModel& modelOf(const Fini::StateBase& state)
{
    return static_cast<GamecoreTest::TestPuzzleModel&>(
        *FsmStates::LocationStates::Puzzles::enclosingMinigame(state).getModel());
}
}

std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

Puzzle::Puzzle()
{
    journal().emplace_back("Puzzle");
}

Puzzle::~Puzzle()
{
    journal().emplace_back("~Puzzle");
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    journal().emplace_back("Init");
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor())
{
    journal().emplace_back("Active");
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, MinigameEvents::Obj2dClick>(desc);
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick&)
{
    modelOf(*this).position = 0;
    postEvent(EventGoToSolvedIdleState());
    return Fini::Result::handled();
}

void Active::endPlayForSkip()
{
    journal().emplace_back("play ended for the skip");
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), rewardSound)
{
    journal().emplace_back("SolvedIdle");
}

Solved::Solved()
{
    journal().emplace_back("Solved");
}
}
