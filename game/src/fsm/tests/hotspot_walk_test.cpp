// The sample game walked by clicks on its hotspots, as the player walks it:
// the yard, the well's inset and back by a click beside it, the workshop by a
// cross-fade, the desk through a fade and back by the exit zone, the attic,
// the safe, the cellar after a yes to Velto's note and a fade-out; the entry
// scripts count the visits, and after Quit the saved game continues in the
// section it was left in.
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/inset_frame.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

namespace HotspotWalk
{
using FsmStates::Location;
namespace States = FsmStates::LocationStates;
using namespace Harness;

Gamecore::Model& model(const GameHarness& game)
{
    return gameState(game).getModel();
}

// "location/section" once region 1 shows the section and nothing of the
// change runs any more; "+" while it does.
std::string place(const GameHarness& game)
{
    const Location* location = active<Location>(game);
    if (!location || !location->getLocation())
        return "(no location)";
    const Gamecore::Section* section = location->getCurrentSection();
    std::string text = location->getLocation()->getName() + "/" + (section ? section->getName() : "-");
    const bool isMain = section && section == location->getLocation()->getMainSection();
    const States::Explore* front = active<States::Explore>(game);
    const States::Puzzles::SimpleSafe::Puzzle* puzzle = active<States::Puzzles::SimpleSafe::Puzzle>(game);
    const bool regionShows = isMain ? active<States::Empty>(game) != nullptr
                                    : (front && front->getSection() == section) || puzzle != nullptr;
    const States::Render* render = active<States::Render>(game);
    if (!regionShows || !active<States::TransitStates::Inactive>(game) || !active<States::FadeHidden>(game) ||
        !render || render->isCrossfading())
        text += "+";
    return text;
}

bool reaches(GameHarness& game, const std::string& where)
{
    return stepUntil(
        game, [&] { return place(game) == where; }, 400);
}

// A count the entry scripts keep; scripts store numbers as their text.
std::string visits(const GameHarness& game, const std::string& name)
{
    const std::optional<Gamecore::VariableVal> value = model(game).getVariable(name);
    if (!value)
        return "unset";
    return value->getType() == Gamecore::VariableVal::VVT_Number ? std::to_string(int(value->getNumber()))
                                                                 : value->getString();
}

// Clicks the button of the in-game dialog that shows.
void clickDialogButton(GameHarness& game, const char* id)
{
    const FsmStates::IngameDialogOpen* dialog = active<FsmStates::IngameDialogOpen>(game);
    ASSERT_NE(dialog, nullptr);
    const Gui::Widget* button = dialog->getDialog().getGuiManager().getRootWidget().findWidget(CrcString(id), false);
    ASSERT_NE(button, nullptr) << id;
    Harness::click(game, *button);
}

GameHarness::Options options(const TemporaryFolder& home)
{
    GameHarness::Options chosen;
    chosen.dataHome = home.path();
    return chosen;
}

// The middle of each hotspot the walk clicks, and the exit zone.
struct Point
{
    int x;
    int y;
};
constexpr Point yardWell{260, 550};
constexpr Point besideTheInset{100, 100};
constexpr Point yardToWorkshop{960, 624};
// The desk's corner is a top board on two legs: the board takes the click.
constexpr Point workshopToDesk{240, 447};
// The exit zone: the HUD's exit sign above its pause button.
constexpr Point exitZone{61, 645};
constexpr Point workshopToAttic{924, 100};
constexpr Point atticToSafe{250, 430};
constexpr Point atticToWorkshop{64, 580};
constexpr Point workshopToCellar{924, 580};

TEST(HotspotWalk, TheSampleGameIsWalkedByClicksAndContinuedInTheSavedSection)
{
    TemporaryFolder home;
    {
        GameHarness game(options(home));
        ASSERT_TRUE(reachMainMenu(game));
        post(game, FsmStates::MenuStates::ActiveStates::Main::EventStartNewGame());
        ASSERT_TRUE(reaches(game, "yard/yard")) << place(game);
        ASSERT_TRUE(Harness::leaveOpeningCutscene(game));
        const auto click = [&](Point point) { Harness::clickAt(game, point.x, point.y, 2); };

        click(yardWell);
        ASSERT_TRUE(reaches(game, "yard/well")) << place(game);
        EXPECT_NE(active<States::InsetFrame>(game), nullptr) << "the well shows in its frame";
        click(besideTheInset);
        ASSERT_TRUE(reaches(game, "yard/yard")) << place(game);

        click(yardToWorkshop);
        game.step(frame);
        ASSERT_NE(active<Location>(game), nullptr);
        EXPECT_TRUE(active<States::Render>(game)->isCrossfading()) << place(game);
        ASSERT_TRUE(reaches(game, "workshop/workshop")) << place(game);

        click(workshopToDesk);
        EXPECT_TRUE(stepUntil(
            game, [&] { return active<States::FadeVisible>(game) != nullptr; }, 100))
            << "the workshop fades out before the desk shows";
        ASSERT_TRUE(reaches(game, "workshop/desk")) << place(game);
        EXPECT_TRUE(active<Location>(game)->getCurrentSection()->getExplore()->isHobRoundActive())
            << "the desk's first entry starts its round";
        click(exitZone);
        ASSERT_TRUE(reaches(game, "workshop/workshop")) << place(game);

        click(workshopToAttic);
        ASSERT_TRUE(reaches(game, "attic/attic")) << place(game);
        click(atticToSafe);
        ASSERT_TRUE(reaches(game, "attic/safe")) << place(game);
        // The safe's first opening shows its rules, closed by their OK.
        ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::IngameDialogOpen>(game) != nullptr; }))
            << "the safe's rules show";
        clickDialogButton(game, "button_ok");
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::IngameDialogOpen>(game) == nullptr; }));
        click(exitZone);
        ASSERT_TRUE(reaches(game, "attic/attic")) << place(game);
        click(atticToWorkshop);
        ASSERT_TRUE(reaches(game, "workshop/workshop")) << place(game);

        click(workshopToCellar);
        // Velto's note on the cellar door asks first.
        ASSERT_NE(active<FsmStates::IngameDialogOpen>(game), nullptr) << "the note on the cellar door asks";
        clickDialogButton(game, "button_yes");
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        game.step(frame);
        EXPECT_EQ(model(game).getCurrentLocationName(), "workshop") << "the cellar waits for the fade-out";
        EXPECT_TRUE(active<Location>(game)->isGotoLocationQueued());
        ASSERT_TRUE(reaches(game, "cellar/cellar")) << place(game);

        EXPECT_EQ(visits(game, "yard_visits"), "2") << "the new game and the way back from the well";
        EXPECT_EQ(visits(game, "workshop_visits"), "3");
        EXPECT_EQ(visits(game, "attic_visits"), "2");
        EXPECT_EQ(visits(game, "cellar_visits"), "1");
        EXPECT_EQ(visits(game, "places_seen"), "4") << "each location's first entry once";

        game.pushQuit();
        game.step(frame, 3);
        EXPECT_TRUE(game.quitRequested());
        EXPECT_EQ(errors(game), "");
    }
    {
        GameHarness game(options(home));
        ASSERT_TRUE(reachMainMenu(game));
        post(game, FsmStates::MenuStates::ActiveStates::Main::EventResumeGame());
        ASSERT_TRUE(reaches(game, "cellar/cellar")) << place(game);
        EXPECT_EQ(visits(game, "cellar_visits"), "2") << "continuing enters the cellar again";
        EXPECT_EQ(visits(game, "places_seen"), "4");
        EXPECT_EQ(errors(game), "");
    }
}
}
