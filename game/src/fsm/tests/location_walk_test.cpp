// The sample game walked in the running program by posted requests, the way
// the player's clicks will make them: a new game in the yard, the well's inset
// and back, the workshop by a cross-fade, the desk through the wait screen, a
// reload of the location in development mode, and after Quit the saved game
// continued at the section the player left.
#include "game/src/fsm/loading.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/inset_frame.h"
#include "game/src/fsm/location/inset_no_frame.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/fsm/location/wait_section.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/harness_steps.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using FsmStates::Location;
using FsmStates::MenuStates::ActiveStates::Main;
namespace States = FsmStates::LocationStates;
using namespace Harness;

Gamecore::Model& model(const GameHarness& game)
{
    return gameState(game).getModel();
}

// Asks the menu for a game, as its buttons do, and waits through the loading screen.
template <class Request>
bool playFromMenu(GameHarness& game)
{
    post(game, Request());
    return stepUntil(
               game, [&] { return active<FsmStates::Loading>(game) != nullptr; }, 10) &&
           stepUntil(game, [&] { return active<Location>(game) != nullptr; });
}

// Where the player is: "location/section", with "+" for every part of the
// location's play that has not come to rest (a transit, a fade, a cross-fade,
// a wait, region 1 not yet showing the section).
std::string place(const GameHarness& game)
{
    const Location* location = active<Location>(game);
    if (!location || !location->getLocation())
        return "(no location)";
    std::string text = location->getLocation()->getName() + "/";
    const Gamecore::Section* section = location->getCurrentSection();
    text += section ? section->getName() : "-";
    const bool isMain = section && section == location->getLocation()->getMainSection();
    const States::Explore* front = active<States::Explore>(game);
    const bool regionShows = isMain ? active<States::Empty>(game) != nullptr : front && front->getSection() == section;
    const States::Render* render = active<States::Render>(game);
    if (!regionShows || !active<States::TransitStates::Inactive>(game) || !active<States::FadeHidden>(game) ||
        !render || render->isCrossfading())
        text += "+";
    return text;
}

bool reaches(GameHarness& game, const std::string& where)
{
    return stepUntil(game, [&] { return place(game) == where; });
}

// Loader threads stay idle while it lives, as while a video plays.
class SuspendedLoading
{
public:
    SuspendedLoading() { Rs::ResourceSystem::instance().setSuspended(true); }
    ~SuspendedLoading() { resume(); }
    SuspendedLoading(const SuspendedLoading&) = delete;
    SuspendedLoading& operator=(const SuspendedLoading&) = delete;
    void resume() { Rs::ResourceSystem::instance().setSuspended(false); }
};

// From the splashes to a new game's first view, the yard.
bool startNewGame(GameHarness& game)
{
    return reachMainMenu(game) && playFromMenu<Main::EventStartNewGame>(game) && reaches(game, "yard/yard") &&
           Harness::leaveOpeningCutscene(game);
}

GameHarness::Options options(const TemporaryFolder& home, bool development)
{
    GameHarness::Options chosen;
    chosen.dataHome = home.path();
    if (development)
        chosen.words.emplace_back("/dev");
    return chosen;
}
}

TEST(LocationWalk, TheSampleGameIsWalkedByPostedRequestsAndContinuedWhereItWasLeft)
{
    TemporaryFolder home;
    {
        GameHarness game(options(home, true));
        ASSERT_TRUE(startNewGame(game)) << place(game);
        EXPECT_EQ(model(game).getCurrentLocationName(), "yard");

        // The well shows as an inset over the yard, in its frame.
        post(game, LocationEvents::GotoSection("well", false, false));
        ASSERT_TRUE(reaches(game, "yard/well")) << place(game);
        EXPECT_NE(active<States::InsetFrame>(game), nullptr);
        EXPECT_EQ(active<States::Render>(game)->getContentMode(), Gamecore::Section::CM_Inset);
        EXPECT_EQ(model(game).getCurrentSectionName(), "well");
        EXPECT_EQ(model(game).getPreviousSectionName(), "yard");

        // Leaving the inset goes back to the main view and takes the frame down.
        post(game, LocationEvents::ExitCurrentSection());
        ASSERT_TRUE(reaches(game, "yard/yard")) << place(game);
        EXPECT_EQ(active<States::Render>(game)->getContentMode(), Gamecore::Section::CM_Location);
        EXPECT_TRUE(stepUntil(
            game, [&] { return active<States::InsetNoFrame>(game) != nullptr; }, 20))
            << "region 2 keeps the well's frame after the inset closed";
        EXPECT_EQ(model(game).getCurrentSectionName(), "yard");

        // The workshop comes in through a cross-fade from the yard's picture, not a fade.
        post(game, LocationEvents::GotoLocation("workshop", true, false));
        game.step(frame);
        EXPECT_EQ(place(game).substr(0, 9), "workshop/");
        ASSERT_NE(active<Location>(game), nullptr);
        EXPECT_TRUE(active<Location>(game)->isCrossfade());
        EXPECT_TRUE(active<States::Render>(game)->isCrossfading()) << "the yard's picture still shows";
        EXPECT_EQ(active<States::FadeVisible>(game), nullptr) << "no fade-in after a cross-fade";
        ASSERT_TRUE(reaches(game, "workshop/workshop")) << place(game);
        EXPECT_EQ(model(game).getCurrentLocationName(), "workshop");
        EXPECT_EQ(game.log().count("Exiting location 'yard'"), 1u);
        EXPECT_EQ(game.log().count("Entering location 'workshop'"), 1u);

        // The desk, out of memory, is waited for on the wait screen until it has loaded.
        {
            Location& workshop = *active<Location>(game);
            Gamecore::Section* desk = workshop.getLocation()->getSection("desk");
            ASSERT_NE(desk, nullptr);
            SuspendedLoading loading;
            workshop.getLocation()->unloadSection(*desk, false);
            post(game, LocationEvents::GotoSection("desk", false, false));
            game.step(frame, 5);
            const States::WaitSection* wait = active<States::WaitSection>(game);
            ASSERT_NE(wait, nullptr) << place(game);
            EXPECT_EQ(wait->getSection(), desk);
            EXPECT_NE(wait->getWaitGui(), nullptr) << "the wait layout shows";
            EXPECT_FALSE(wait->isFinished());
            loading.resume();
            ASSERT_TRUE(reaches(game, "workshop/desk")) << place(game);
            EXPECT_EQ(active<States::WaitSection>(game), nullptr);
            EXPECT_NE(active<States::Explore>(game)->getMusicPlayer(), nullptr) << "the desk plays its own music";
        }
        EXPECT_EQ(model(game).getCurrentSectionName(), "desk");

        // The reload key leaves the location and enters it again at the desk.
        game.pushKey(true, SDL_SCANCODE_F8);
        game.pushKey(false, SDL_SCANCODE_F8);
        game.step(frame);
        EXPECT_EQ(game.log().count("Exiting location 'workshop'"), 1u);
        EXPECT_EQ(game.log().count("Entering location 'workshop'"), 2u);
        EXPECT_NE(active<States::FadeVisible>(game), nullptr) << "a reload fades in";
        ASSERT_TRUE(reaches(game, "workshop/desk")) << place(game);
        EXPECT_EQ(model(game).getCurrentLocationName(), "workshop");

        game.pushQuit();
        game.step(frame, 3);
        EXPECT_TRUE(game.quitRequested());
        EXPECT_EQ(errors(game), "");
    }
    {
        GameHarness game(options(home, false));
        ASSERT_TRUE(reachMainMenu(game));
        ASSERT_TRUE(playFromMenu<Main::EventResumeGame>(game));
        EXPECT_TRUE(reaches(game, "workshop/desk")) << place(game);
        EXPECT_EQ(model(game).getCurrentLocationName(), "workshop");
        EXPECT_EQ(errors(game), "");
    }
}
