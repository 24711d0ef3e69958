// The sample game's scripts driving the running game: the yard's gate, its
// creak and the wind, a game variable kept from one program run to the
// next, the attic's playlist, the cellar's dripping pipe, and cheat words
// typed in development mode.
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/loading.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/menu/menu_main.h"

#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace
{
using Gamecore::Sections::ExploreObject;
using LocationPlay::gameState;
using LocationPlay::location;
using LocationPlay::stepUntil;

// Inside the closed gate's boards, in the yard's full-screen view.
constexpr int gateX = 780;
constexpr int gateY = 430;

// Null when no loaded location has it.
ExploreObject* object(GameHarness& game, const char* path)
{
    return gameState(game).getModel().getExploreObjectByPath(path, nullptr);
}

std::string stateOf(const ExploreObject& object)
{
    const Gamecore::Sections::ExploreObjectState* state = object.getCurrentStateIfStable();
    return state ? state->getName() : "(in transfer)";
}

std::string variableOf(const ExploreObject& object, const char* name)
{
    const std::string* value = object.findVariable(name);
    return value ? *value : "(none)";
}

std::string globalText(GameHarness& game, const char* name)
{
    const std::optional<Gamecore::VariableVal> value = gameState(game).getModel().getVariable(name);
    return value && value->getType() == Gamecore::VariableVal::VVT_String ? value->getString() : "(not a text)";
}

// Sounds play in real time on the null device: waits by the clock, stepping
// frames meanwhile.
bool stepUntilHeard(GameHarness& game, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        game.step(Harness::frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool showsLocation(GameHarness& game, const std::string& name)
{
    const FsmStates::Location* shown = LocationPlay::active<FsmStates::Location>(game);
    return shown && shown->getLocation() && shown->getLocation()->getName() == name && !shown->isTransitActive() &&
           gameState(game).getModel().getCurrentSectionName() == std::optional<std::string>(name);
}

TEST(GameScriptPlayTest, AClickOpensTheGateAndTheCreaksEndRunsItsHandlerWhichReadsWhatTheClickWrote)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());
    ExploreObject* gate = object(game, "yard.gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(stateOf(*gate), "closed");

    Harness::clickAt(game, gateX, gateY);
    // The creak plays in real time: on a busy machine it may end before the gate stands open.
    bool creakHeard = false;
    ASSERT_TRUE(stepUntil(
        game,
        [&] {
            creakHeard = creakHeard || location(game).findNamedSfx("gate_creak");
            return stateOf(*gate) == "open";
        },
        20))
        << Harness::errors(game);
    // The click's run counted the opening in a game variable and started the creak.
    EXPECT_EQ(globalText(game, "gate_opened"), "1");
    EXPECT_TRUE(creakHeard || location(game).findNamedSfx("gate_creak"));

    // Its end runs the open state's "onSfxFinished", a later run, which
    // quietens the hinges only when it reads the click's count.
    EXPECT_TRUE(stepUntilHeard(game, [&] { return variableOf(*gate, "creaks") == "0"; }));
    EXPECT_EQ(Harness::errors(game), "");
}

// What the gate's click wrote is saved with the game: the next program run
// continues it, and a script run there reads the count through `global`.
TEST(GameScriptPlayTest, AVariableWrittenInOneProgramRunIsReadByAScriptInTheNext)
{
    const TemporaryFolder home;
    {
        GameHarness game(GameHarness::Options{.dataHome = home.path()});
        LocationPlay::enterNewGame(game);
        ASSERT_FALSE(HasFatalFailure());
        Harness::clickAt(game, gateX, gateY);
        ExploreObject* gate = object(game, "yard.gate");
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(stepUntilHeard(game, [&] { return variableOf(*gate, "creaks") == "0"; }));
        game.pushQuit();
        game.step(Harness::frame, 3);
        ASSERT_TRUE(game.quitRequested());
        EXPECT_EQ(Harness::errors(game), "");
    }
    GameHarness game(GameHarness::Options{.dataHome = home.path()});
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::post(game, FsmStates::MenuStates::ActiveStates::Main::EventResumeGame());
    ASSERT_TRUE(stepUntil(game, [&] { return showsLocation(game, "yard") && object(game, "yard.gate"); }));
    ExploreObject* gate = object(game, "yard.gate");
    EXPECT_EQ(stateOf(*gate), "open");
    EXPECT_EQ(variableOf(*gate, "creaks"), "0");
    game.log().clear();
    gameState(game).getScriptContext().executeLuaScriptFromString(
        "if global.gate_opened ~= '1' or getGlobalNumber('gate_opened') ~= 1 then error('gate count lost') end");
    EXPECT_EQ(Harness::errors(game), "");
}

// The yard's enter script runs again when the player comes back from the
// well; the included helper keeps it to one wind.
TEST(GameScriptPlayTest, TheWindBlowsInTheYardOnceHoweverOftenItIsEntered)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(gameState(game).hasLoopedSound("wind")) << "the yard's enter script started it";

    for (const char* section : {"well", "yard"})
    {
        Harness::post(game, LocationEvents::GotoSection(section, false, false));
        EXPECT_TRUE(stepUntil(game, [&] {
            return gameState(game).getModel().getCurrentSectionName() == std::optional<std::string>(section) &&
                   !location(game).isTransitActive();
        })) << section;
    }
    EXPECT_TRUE(gameState(game).hasLoopedSound("wind"));
    EXPECT_EQ(Harness::errors(game), "") << "no second wind was asked for";
}

// The attic's enter script plays a named playlist beside the location's
// music and its exit script stops it; the cellar's pipe drips on a timer
// that its own handler starts again, until the cellar is left.
TEST(GameScriptPlayTest, TheAtticPlaysItsRoofPlaylistAndTheCellarPipeDripsOnATimer)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());

    Harness::post(game, LocationEvents::GotoLocation("attic", true, false));
    ASSERT_TRUE(stepUntil(game, [&] { return showsLocation(game, "attic"); }));
    EXPECT_NE(gameState(game).findNamedMusicPlayer("attic_roof"), nullptr);

    Harness::post(game, LocationEvents::GotoLocation("cellar", true, false));
    ASSERT_TRUE(stepUntil(game, [&] { return showsLocation(game, "cellar"); }));
    EXPECT_EQ(gameState(game).findNamedMusicPlayer("attic_roof"), nullptr) << "stopped on leaving the attic";
    ExploreObject* pipe = object(game, "cellar.pipe");
    ASSERT_NE(pipe, nullptr);
    EXPECT_TRUE(pipe->hasTimer("drip"));
    // Each drop runs "onTimer", which plays the drip and starts the timer
    // again: six seconds later, past the first drops, it still runs.
    game.step(Harness::frame, 60);
    EXPECT_TRUE(pipe->hasTimer("drip"));

    Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(stepUntil(game, [&] { return showsLocation(game, "workshop"); }));
    EXPECT_FALSE(pipe->hasTimer("drip")) << "the cellar's exit script discarded it";
    EXPECT_EQ(Harness::errors(game), "");
}

TEST(GameScriptPlayTest, ACheatWordTypedInDevelopmentModeRunsItsScript)
{
    GameHarness game(GameHarness::Options{.words = {"/dev"}});
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());
    // The cheat opens the workshop's cabinet too: wait for that location to load.
    ASSERT_TRUE(stepUntil(game, [&] { return object(game, "workshop.workshop.cabinet") != nullptr; }))
        << "the workshop loads in the background";
    ExploreObject* gate = object(game, "yard.gate");
    ExploreObject* cabinet = object(game, "workshop.workshop.cabinet");
    ASSERT_NE(gate, nullptr);

    game.pushText("openup");
    EXPECT_TRUE(stepUntil(
        game, [&] { return stateOf(*gate) == "open"; }, 20));
    EXPECT_EQ(variableOf(*gate, "creaks"), "1") << "opened by the cheat, not by a click";
    EXPECT_FALSE(location(game).findNamedSfx("gate_creak"));
    // Objects move only in the location shown: the cabinet opens once the
    // player is there, empty while the lens is not whole.
    EXPECT_NE(stateOf(*cabinet), "locked");
    Harness::post(game, LocationEvents::GotoLocation("workshop", true, false));
    EXPECT_TRUE(stepUntil(game, [&] { return stateOf(*cabinet) == "empty"; })) << stateOf(*cabinet);
    // The other word gives the three lens shards, which the cabinet then waits for.
    game.pushText("allshards");
    game.step(Harness::frame);
    EXPECT_TRUE(gameState(game).getModel().getInventory().isItemAssembled("lens_shard"));
    EXPECT_TRUE(stepUntil(game, [&] { return stateOf(*cabinet) == "open"; })) << stateOf(*cabinet);
    EXPECT_EQ(Harness::errors(game), "");
}
}
