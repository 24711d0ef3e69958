// The sample story's scripts in the running game: the intro's end opens the
// journal's house map with its first goal and queues Velto's welcome, which
// waits through Quit and a continued game; the ether's hall grays the view
// and the workshop shows it in colour again.
#include "spec/ether/tests/ether_play.h"

#include "fsm/cutscene/cutscene_events.h"
#include "fsm/cutscene/cutscene_opened.h"
#include "fsm/location/tests/location_play.h"
#include "spec/journal/gamecore/journal.h"
#include "spec/journal/gamecore/maps/map.h"
#include "spec/journal/gamecore/maps/map_id.h"
#include "spec/location/screen_effect/screen_effect_gray.h"

#include "logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Gamecore::Journal;
using LocationPlay::active;
using LocationPlay::frame;
using LocationPlay::stepUntil;

Journal& journal(const GameHarness& game)
{
    return static_cast<Journal&>(EtherPlay::model(game).getJournal());
}

const Gamecore::Map& house(const GameHarness& game)
{
    return journal(game).getMap(Gamecore::MID_PresentDays);
}

// A new game whose intro the player skips: unlike the other suites' start,
// the intro's ending runs, and with it the story's first scripts.
void startStory(GameHarness& game)
{
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    const auto intro = [&] { return active<FsmStates::CutsceneOpened>(game) != nullptr; };
    ASSERT_TRUE(stepUntil(game, intro, 600)) << "the intro opens";
    Harness::post(game, CutsceneEvents::FinishCutscene(true));
    ASSERT_TRUE(stepUntil(game, [&] { return !intro(); })) << "the intro ends";
    game.step(frame);
}

void expectWelcomeQueued(const GameHarness& game)
{
    const std::deque<Gamecore::VeltoMessage>& calls = EtherPlay::model(game).getVeltoMessages();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().emotion, "/hud/common/anims/veltophone/emotions/cheerful");
    EXPECT_EQ(calls.front().textId.text, std::string("velto/welcome"));
    EXPECT_EQ(calls.front().sound, "/sound/voices/velto/welcome.ogg");
    EXPECT_EQ(calls.front().script, "");
}

TEST(StoryPlayTest, TheIntrosEndOpensTheHouseMapWithItsFirstGoalWhichTheWorkshopReplaces)
{
    GameHarness game;
    startStory(game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    EXPECT_TRUE(house(game).isEnabled());
    for (int other : {Gamecore::MID_CityLab, Gamecore::MID_GrandHotel, Gamecore::MID_Brackenmoore})
        EXPECT_FALSE(journal(game).getMap(other).isEnabled()) << Gamecore::getMapNameById(Gamecore::MapId(other));
    EXPECT_TRUE(house(game).isLocationKnown("yard"));
    EXPECT_FALSE(house(game).isLocationKnown("workshop"));
    EXPECT_TRUE(house(game).isMarkerActive("goal_gate"));
    EXPECT_EQ(journal(game).getCurrentChapterGoals(),
              (std::vector<Journal::MapMarkerDef>{{Gamecore::MID_PresentDays, "goal_gate"}}));
    expectWelcomeQueued(game);

    // Inside the workshop the way in is done and the desk is the goal.
    LocationPlay::goToLocation(game, "workshop");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_TRUE(house(game).isLocationKnown("workshop"));
    EXPECT_FALSE(house(game).isMarkerActive("goal_gate"));
    EXPECT_TRUE(house(game).isMarkerActive("goal_desk_shard"));
    EXPECT_EQ(journal(game).getCurrentChapterGoals(),
              (std::vector<Journal::MapMarkerDef>{{Gamecore::MID_PresentDays, "goal_desk_shard"}}));
    EXPECT_EQ(LocationPlay::errors(game), "");
}

TEST(StoryPlayTest, AQueuedCallOfVeltosWaitsThroughQuitAndContinue)
{
    const TemporaryFolder dataHome;
    {
        GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
        startStory(game);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        expectWelcomeQueued(game);
        game.pushQuit();
        game.step(frame, 3);
        ASSERT_TRUE(game.quitRequested());
        EXPECT_EQ(LocationPlay::errors(game), "");
    }
    GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_resume_game");
    ASSERT_TRUE(stepUntil(game, [&] {
        return active<FsmStates::LocationStates::MainExplore>(game) && LocationPlay::settled(game);
    }, 600));
    expectWelcomeQueued(game);
    EXPECT_TRUE(house(game).isMarkerActive("goal_gate")) << "the journal is continued too";
    EXPECT_EQ(LocationPlay::errors(game), "");
}

class StoryEtherTest : public LocationPlay::GameSuite
{
};

// Through the mirror the world turns gray; back in the workshop it is in
// colour again, however often the player goes.
TEST_F(StoryEtherTest, TheHallGraysTheViewAndTheWorkshopBringsTheColoursBack)
{
    ASSERT_EQ(active<FsmStates::LocationStates::ScreenEffectGray>(game()), nullptr) << "the yard is in colour";
    for (int visit = 1; visit <= 2; ++visit)
    {
        SCOPED_TRACE(visit);
        LocationPlay::goToLocation(game(), "hall");
        ASSERT_FALSE(HasFatalFailure());
        game().step(frame);
        EXPECT_NE(active<FsmStates::LocationStates::ScreenEffectGray>(game()), nullptr);
        LocationPlay::goToLocation(game(), "workshop");
        ASSERT_FALSE(HasFatalFailure());
        game().step(frame);
        EXPECT_EQ(active<FsmStates::LocationStates::ScreenEffectGray>(game()), nullptr);
    }
    const Gamecore::Map& ether = journal(game()).getMap(Gamecore::MID_CityLab);
    EXPECT_TRUE(ether.isEnabled());
    EXPECT_TRUE(ether.isLocationKnown("hall"));
    EXPECT_TRUE(ether.isMarkerActive("goal_symbols"));
    EXPECT_EQ(LocationPlay::errors(game()), "");
}
}
