#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"

#include <string>
#include <vector>

// A mini-game for the tests built on the shared chain alone: registered as
// "test_chain" with the test puzzle's model, solved by a click on any object
// of its scene. Every state of the chain notes its entry; how it uses the
// chain's hooks is set by the variant before the board is entered.
namespace ChainBoard
{
inline constexpr const char* registryId = "test_chain";
inline constexpr const char* rewardSound = "/sound/sfx/drip.ogg";
// The board's only object, looked up by its setup.
inline constexpr const char* knobName = "knob";
// The hint's user value and extra play time.
inline constexpr int hintId = 7;
inline constexpr float hintExtraTime = 0.5f;

using FsmStates::LocationStates::Puzzles::PuzzleInit;
using FsmStates::LocationStates::Puzzles::SolvedInput;

// What the board does where the chain lets a game choose.
struct Variant
{
    PuzzleInit::FinishedTest finishedTest = PuzzleInit::FinishedTest::AfterSolved;
    // A solved model that has not finished rests in Reward, a play state of
    // the board's own, instead of the pause.
    bool ownRouting = false;
    enum class Skip
    {
        ToInit,
        // The scene shows the skipped model before Init.
        ShownFirst,
        // The board's own event rebuilds the whole puzzle state.
        GameEvent,
        // Init is entered with parameters.
        InitParameters,
    } skip = Skip::ToInit;
    SolvedInput solvedIdleInput = SolvedInput::Held;
    SolvedInput solvedInput = SolvedInput::Held;
    // The scene is refreshed once the model has finished.
    bool refreshAfterFinish = false;
    // Solved posts an event of its own on entry.
    bool solvedEvent = false;
    // Setup looks up a node the scene does not hold.
    bool setupMissesANode = false;
};

// The variant the board's states read; tests reset it.
Variant& variant();

// The states entered, by class name, and what else happened, across entries.
std::vector<std::string>& journal();

class Puzzle : public Fini::Ex::State<FsmStates::Location, Puzzle, 1, FsmStates::LocationStates::Puzzles::MinigameBase>
{
public:
    // The board's own event: the whole puzzle state is built again.
    struct EventRebuild : Fini::EventTyped<EventRebuild>
    {
    };

    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const EventRebuild& event);
};

class Init;
class Active;
class Idle;
class Reward;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    struct Parameters
    {
        bool afterSkip = false;
    };

    Init();

private:
    Fini::Result route(const Gamecore::PuzzleModel& model) override;
};

// A default child registered into Puzzle's region before Init: Init, the
// default registered last, is still the region's initial child.
class Active : public Fini::Ex::DefaultState<Puzzle, Active, 0, FsmStates::LocationStates::Puzzles::PuzzleActive>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);

private:
    void endPlayForSkip() override;
    Fini::Result afterSkip() override;
};

// Play's initial child; it holds the hint's flight and hears its arrival.
class Idle : public Fini::DefaultState<Active, Idle, 0>, public HintVfxCallback
{
public:
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t id) override;
};

// Where the board's own routing sends a solved model that has not finished.
class Reward : public Fini::State<Active, Reward, 0>
{
public:
    Reward();
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, FsmStates::LocationStates::Puzzles::PuzzleSolvedIdle>
{
public:
    SolvedIdle();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);

private:
    void afterFinish() override;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, FsmStates::LocationStates::Puzzles::PuzzleSolved>
{
public:
    struct EventGoOn : Fini::EventTyped<EventGoOn>
    {
    };

    Solved();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const EventGoOn& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
};
}
