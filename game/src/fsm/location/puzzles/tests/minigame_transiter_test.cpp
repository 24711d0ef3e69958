// The location's way into a mini-game section: the state registered for the
// section's mini-game, entered with the section as its parameters.
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_desc.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace
{
using FsmStates::LocationStates::Empty;
using FsmStates::LocationStates::PuzzleDescBase;
using FsmStates::LocationStates::Puzzles::SimpleSafe::Puzzle;
using LocationPlay::active;

// The safe's model under another name, with no state registered for it.
const Gamecore::PuzzleDesc<Gamecore::Puzzles::SimpleSafe::Model> stateless("stateless_safe");

// A state is found by the address of its mini-game's description, so two descriptions of the same
// model type are told apart. The test first checks that lookup in both directions, then sends the
// location into a section of each kind.
TEST(MinigameTransiter, EntersTheStateRegisteredForTheSectionsMinigameWithTheSection)
{
    ASSERT_NE(PuzzleDescBase::find(Gamecore::Puzzles::SimpleSafe::registration()), nullptr);
    EXPECT_EQ(&PuzzleDescBase::find(Gamecore::Puzzles::SimpleSafe::registration())->getModelDesc(),
              &Gamecore::Puzzles::SimpleSafe::registration());
    // The unregistered description shares the safe's model type and still finds nothing, which is
    // what makes the first row of the table below a real miss.
    EXPECT_EQ(PuzzleDescBase::find(stateless), nullptr);

    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    FsmStates::Location& location = LocationPlay::location(game);
    Gamecore::Model& model = LocationPlay::gameState(game).getModel();
    TiXmlElement element("minigame");
    element.SetAttribute("name", "stray");

    const struct
    {
        const char* name;
        const Gamecore::PuzzleDescBase& desc;
        bool entered;
    } cases[] = {
        {"a mini-game without a state", stateless, false},
        {"the simple safe", Gamecore::Puzzles::SimpleSafe::registration(), true},
    };
    // Each round has to begin in Empty. The refused row never leaves it and the entered row goes
    // back to it, so the rows do not depend on their order.
    for (const auto& c : cases)
    {
        Empty* empty = active<Empty>(game);
        ASSERT_NE(empty, nullptr) << c.name;
        // The counts of "(noentry)" below are then of this row alone.
        game.log().clear();
        // The section lives for one round only, while the entered state refers to it by address,
        // as the check of getMinigameSection() shows.
        Gamecore::Sections::Minigame section(element, *location.getLocation(), "stray", "/scenes/yard.loc", c.desc,
                                             model);
        // Declared after the section, so it is destroyed before it.
        const std::unique_ptr<FsmTransiter> transiter = location.createTransiterToSection(section);
        const Fini::Result result = transiter->transit(*empty);
        if (c.entered)
        {
            EXPECT_EQ(result.kind, Fini::Result::Kind::Transited) << c.name;
            const Puzzle* puzzle = active<Puzzle>(game);
            ASSERT_NE(puzzle, nullptr) << c.name;
            EXPECT_EQ(puzzle->getMinigameSection(), &section) << c.name;
            EXPECT_EQ(game.log().count("(noentry)"), 0u) << c.name;
            // Back before the section goes.
            game.root().getFsm().transit(*active<Puzzle>(game), &Empty::getStateDescriptor());
        }
        else
        {
            // A refused entry counts as handled, not as a transition, and leaves one "(noentry)"
            // in the log as its only trace.
            EXPECT_EQ(result.kind, Fini::Result::Kind::Handled) << c.name;
            EXPECT_EQ(active<Empty>(game), empty) << c.name << ": the section region keeps its state";
            EXPECT_EQ(game.log().count("(noentry)"), 1u) << c.name;
        }
    }
}
}
