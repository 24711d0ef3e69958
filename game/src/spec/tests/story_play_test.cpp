// The sample story's scripts in the running game: the intro's end opens the
// journal's house map with its first goal and queues Velto's welcome, which
// waits through Quit and a continued game; a goal done stays in the chapter's
// list, and the story's pages follow the intro, the calls and the shards; the
// laboratory's devices become goals; the ether's hall grays the view
// and the workshop shows it in colour again; the hall's slots report clicks
// to the symbol hunt, whose end opens the door back to the workshop.
#include "game/src/spec/ether/tests/ether_play.h"

#include "game/src/spec/ether/gamecore/ether.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/wait_section.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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

using Markers = std::vector<Journal::MapMarkerDef>;

Markers houseMarkers(std::initializer_list<const char*> names)
{
    Markers markers;
    for (const char* name : names)
        markers.push_back({Gamecore::MID_PresentDays, name});
    return markers;
}

void runScript(GameHarness& game, const char* source)
{
    Harness::gameState(game).getScriptContext().executeLuaScriptFromString(source);
    game.step(frame, 2);
}

bool isCurrentLocation(const GameHarness& game, const char* name)
{
    return EtherPlay::model(game).getCurrentLocationName() == name && LocationPlay::settled(game);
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
    EXPECT_EQ(journal(game).getCurrentChapterGoals(), houseMarkers({"goal_gate"}));
    EXPECT_EQ(journal(game).getStoryline(), houseMarkers({"note_intro", "note_welcome"}))
        << "the story's pages begin with the intro and the call";
    expectWelcomeQueued(game);

    // Inside the workshop the way in is done, still listed, and the desk is
    // the goal.
    LocationPlay::goToLocation(game, "workshop");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_TRUE(house(game).isLocationKnown("workshop"));
    EXPECT_FALSE(house(game).isMarkerActive("goal_gate"));
    EXPECT_TRUE(house(game).isMarkerActive("goal_desk_shard"));
    EXPECT_EQ(journal(game).getCurrentChapterGoals(), houseMarkers({"goal_gate", "goal_desk_shard"}));
    EXPECT_EQ(LocationPlay::errors(game), "");
}

// The desk's round ends with its shard; back in the workshop's view its goal
// is done, still listed, and the shard and Velto's call are the story's next
// pages.
TEST(StoryPlayTest, TheDesksShardFinishesItsGoalAndAddsItsPages)
{
    GameHarness game;
    startStory(game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    LocationPlay::goToLocation(game, "workshop");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(stepUntil(game, [&] { return isCurrentLocation(game, "workshop"); }));
    Harness::post(game, LocationEvents::GotoSection("desk", false, false));
    ASSERT_TRUE(stepUntil(
        game, [&] { return EtherPlay::model(game).getCurrentSectionName() == "desk" && LocationPlay::settled(game); }));
    runScript(game, "addInventoryItem('lens_shard') gotoState('workshop.workshop.to_desk', 'visible')");
    Harness::post(game, LocationEvents::ExitCurrentSection());
    ASSERT_TRUE(stepUntil(game, [&] {
        return EtherPlay::model(game).getCurrentSectionName() == "workshop" && LocationPlay::settled(game);
    }));

    EXPECT_FALSE(house(game).isMarkerActive("goal_desk_shard"));
    EXPECT_EQ(journal(game).getCurrentChapterGoals(), houseMarkers({"goal_gate", "goal_desk_shard"}));
    EXPECT_EQ(journal(game).getStoryline(),
              houseMarkers({"note_intro", "note_welcome", "note_desk_shard", "note_shard_one"}));
    EXPECT_EQ(journal(game).getCurrentStoryIndex(), 3u) << "the newest page";
    EXPECT_EQ(EtherPlay::model(game).getVeltoMessages().back().textId.text, std::string("velto/shard_one"));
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
        LocationPlay::quit(game);
    }
    GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
    LocationPlay::continueGame(game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    expectWelcomeQueued(game);
    EXPECT_TRUE(house(game).isMarkerActive("goal_gate")) << "the journal is continued too";
    EXPECT_EQ(LocationPlay::errors(game), "");
}

// Each test starts and ends in the yard.
class StoryHouseTest : public LocationPlay::GameSuite
{
protected:
    void TearDown() override
    {
        LocationPlay::goToLocation(game(), "yard");
        EXPECT_EQ(LocationPlay::errors(game()), "");
    }
};

class StoryEtherTest : public LocationPlay::GameSuite
{
protected:
    // The hall's first entry shows the hunt's rules: read once, before the tests.
    static void SetUpTestSuite()
    {
        startGame({});
        LocationPlay::goToLocation(game(), "hall");
        ASSERT_FALSE(HasFatalFailure());
        EtherPlay::closeHuntRules(game());
        ASSERT_FALSE(HasFatalFailure());
        LocationPlay::goToLocation(game(), "yard");
    }
    void TearDown() override
    {
        LocationPlay::goToLocation(game(), "yard");
        EXPECT_EQ(LocationPlay::errors(game()), "");
    }
};

// Through the mirror the world turns gray; back in the workshop it is in
// colour again, however often the player goes.
TEST_F(StoryEtherTest, TheHallGraysTheViewAndTheWorkshopBringsTheColoursBack)
{
    ASSERT_EQ(active<FsmStates::LocationStates::ScreenEffectGray>(game()), nullptr) << "no gray before the ether";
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
}

// The hall's slots, 64 pixels wide from 300 on, 120 apart: a click on the one
// that shows the active symbol credits a thread. Until every symbol is found
// the door to the other side stays shut; after the hunt's end it leads back
// to the workshop, and the ether map's goal moves on to the drift.
TEST_F(StoryEtherTest, TheActiveSlotsClickCountsAndTheSolvedHuntOpensTheDoorBack)
{
    Gamecore::Ether& ether = EtherPlay::model(game()).getEther();
    LocationPlay::goToLocation(game(), "hall");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stepUntil(
        game(), [&] { return ether.getActiveSymbolId().has_value(); }, 600));
    game().step(frame);
    const std::string activeState = "active_0" + std::to_string(*ether.getActiveSymbolId() + 1);
    Gamecore::Sections::Explore& hall = *EtherPlay::model(game()).findLocation("hall")->getMainSection()->getExplore();
    int activeSlot = 0;
    for (int slot = 1; slot <= 4; ++slot)
        if (hall.getObject("smb_slot_0" + std::to_string(slot))->getCurrentState()->getName() == activeState)
            activeSlot = slot;
    ASSERT_NE(activeSlot, 0) << "a slot shows " << activeState;
    Harness::clickAt(game(), 300 + 120 * (activeSlot - 1) + 32, 682);
    const std::vector<std::uint32_t>& counts = ether.getThreadFoundCounts();
    EXPECT_EQ(counts[0] + counts[1], 1u);

    Harness::clickAt(game(), 948, 600);
    game().step(frame, 10);
    EXPECT_TRUE(isCurrentLocation(game(), "hall")) << "the door stays shut during the hunt";

    Harness::gameState(game()).getScriptContext().executeLuaScriptFromString("skipEther()");
    const Gamecore::Map& map = journal(game()).getMap(Gamecore::MID_CityLab);
    ASSERT_TRUE(stepUntil(game(), [&] { return map.isMarkerActive("goal_drift"); })) << "the hunt's end";
    EXPECT_FALSE(map.isMarkerActive("goal_symbols"));
    Harness::clickAt(game(), 948, 600);
    ASSERT_TRUE(stepUntil(game(), [&] { return isCurrentLocation(game(), "workshop"); }));
}
// Down in the dark cellar the hint bottle is disturbed and Velto warns of it;
// up in the workshop it works again, and it is disturbed on the next visit
// while the fuse box is still shut.
TEST_F(StoryHouseTest, TheDarkCellarDisturbsTheHintBottleUntilThePlayerGoesUp)
{
    Gamecore::SpecModel& model = EtherPlay::model(game());
    ASSERT_FALSE(model.isHintBottleInterference());
    for (int visit = 1; visit <= 2; ++visit)
    {
        SCOPED_TRACE(visit);
        LocationPlay::goToLocation(game(), "cellar");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(model.isHintBottleInterference());
        LocationPlay::goToLocation(game(), "workshop");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(model.isHintBottleInterference());
    }
    EXPECT_TRUE(house(game()).isLocationKnown("cellar"));
    EXPECT_TRUE(house(game()).isMarkerActive("goal_fuse_shard"));
    ASSERT_FALSE(model.getVeltoMessages().empty());
    EXPECT_EQ(model.getVeltoMessages().back().textId.text, std::string("velto/cellar_dark"));
    EXPECT_EQ(model.getVeltoMessages().back().emotion, "/hud/common/anims/veltophone/emotions/worried");
    EXPECT_NE(journal(game()).findStorylineElement(Gamecore::MID_PresentDays, "note_cellar_dark"), std::nullopt)
        << "the call is a page of the story";
}

// Once the player has been in the laboratory, the chapter's goals name its
// devices; a second visit gives none again.
TEST_F(StoryHouseTest, TheLaboratorysDevicesBecomeGoals)
{
    for (int visit = 1; visit <= 2; ++visit)
    {
        SCOPED_TRACE(visit);
        LocationPlay::goToLocation(game(), "13_main_room_3");
        ASSERT_FALSE(HasFatalFailure());
        Markers lab;
        for (const Journal::MapMarkerDef& goal : journal(game()).getCurrentChapterGoals())
            if (goal.markerName_.rfind("goal_lab_", 0) == 0)
                lab.push_back(goal);
        EXPECT_EQ(lab, houseMarkers({"goal_lab_machines", "goal_lab_locks", "goal_lab_desk"}));
        LocationPlay::goToLocation(game(), "cellar");
        ASSERT_FALSE(HasFatalFailure());
    }
    for (const char* goal : {"goal_lab_machines", "goal_lab_locks", "goal_lab_desk"})
        EXPECT_TRUE(house(game()).isMarkerActive(goal)) << goal;
}

// Each device of the laboratory solved (here skipped, with its rules already
// read) is a page of the story; each of its goals is done, and stays listed,
// once every device it names is solved, and not before.
struct LabGoal
{
    const char* goal;
    std::vector<const char*> devices;
};

const std::vector<LabGoal> labGoals = {
    {"goal_lab_machines", {"pole", "pipes", "gears", "xray", "address"}},
    {"goal_lab_locks", {"hatch", "lock", "boltbar", "crypto"}},
    {"goal_lab_desk", {"telephone", "music_box", "pigeons_nest", "pigeon_catch"}},
};

bool inSection(const GameHarness& game, const std::string& section)
{
    return EtherPlay::model(game).getCurrentSectionName() == section && LocationPlay::settled(game);
}

// The game skipped in its location, and the player back in the location's
// main view (through the section a game moves on to).
void skipIn(GameHarness& game, const char* location, const std::string& gameSection)
{
    Gamecore::LocationBase* place = EtherPlay::model(game).findLocation(location);
    ASSERT_NE(place, nullptr);
    Gamecore::Section* section = place->getSection(gameSection);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->getMinigame(), nullptr);
    const std::string main = place->getMainSection()->getName();
    const Gamecore::PuzzleModel& model = section->getMinigame()->getModel();
    Harness::post(game, LocationEvents::GotoSection(gameSection, false, false));
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, gameSection); }));
    Harness::post(game, GameEvents::SkipMinigame());
    ASSERT_TRUE(stepUntil(
        game, [&] { return model.isFinished(); }, 600));
    // The exit waits as the player's would: until the game lets the player go
    // and no change of section is under way, such as a game's own move on to
    // a section whose loading the location waits for.
    const auto mayExit = [&] {
        return !active<FsmStates::LocationStates::WaitSection>(game) && LocationPlay::settled(game) &&
               active<FsmStates::Gameplay>(game)->queryExitCurrentSection();
    };
    for (int exits = 0; exits < 2; ++exits)
    {
        ASSERT_TRUE(stepUntil(game, mayExit));
        if (inSection(game, main))
            break;
        const std::string from = EtherPlay::model(game).getCurrentSectionName().value_or("");
        Harness::post(game, LocationEvents::ExitCurrentSection());
        ASSERT_TRUE(stepUntil(game, [&] { return !inSection(game, from) && LocationPlay::settled(game); }));
    }
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, main); }));
}

void readRules(GameHarness& game, const std::string& gameSection)
{
    runScript(game, ("global.rules_shown_" + gameSection + " = true").c_str());
}

TEST_F(StoryHouseTest, TheLaboratorysGoalsAreDoneOnceEveryDeviceTheyNameIsSolved)
{
    LocationPlay::goToLocation(game(), "13_main_room_3");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stepUntil(game(), [&] { return inSection(game(), "main_room"); }));
    for (const LabGoal& lab : labGoals)
        for (const char* device : lab.devices)
            readRules(game(), device);
    for (const LabGoal& lab : labGoals)
    {
        SCOPED_TRACE(lab.goal);
        for (const char* device : lab.devices)
        {
            EXPECT_TRUE(house(game()).isMarkerActive(lab.goal)) << "before " << device;
            skipIn(game(), "13_main_room_3", device);
            ASSERT_FALSE(HasFatalFailure()) << device;
            EXPECT_NE(
                journal(game()).findStorylineElement(Gamecore::MID_PresentDays, "note_lab_" + std::string(device)),
                std::nullopt)
                << device;
        }
        EXPECT_FALSE(house(game()).isMarkerActive(lab.goal));
        const Markers goals = journal(game()).getCurrentChapterGoals();
        EXPECT_NE(std::find(goals.begin(), goals.end(), Journal::MapMarkerDef{Gamecore::MID_PresentDays, lab.goal}),
                  goals.end())
            << "still listed, struck through";
    }
}

// Every other mini-game of the house solved is a page of the story.
TEST_F(StoryHouseTest, EveryOtherMinigameOfTheHouseSolvedIsAPageOfTheStory)
{
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> places = {
        {"yard", {{"shed_lock", "shed_lock"}}},
        {"workshop", {{"pz01_spare_parts_box", "spare_parts_box"}, {"wall_safe", "wall_safe"}}},
        {"attic",
         {{"drafting_table", "drafting_table"}, {"notice_board", "notice_board"}, {"torn_sketch", "torn_sketch"}}},
        {"cellar",
         {{"control_unit", "control_unit"},
          {"coil", "coil"},
          {"office_door", "office_door"},
          {"teleport", "teleport"},
          {"assembly_door", "assembly_door"}}},
    };
    for (const auto& [location, games] : places)
    {
        LocationPlay::goToLocation(game(), location);
        ASSERT_FALSE(HasFatalFailure()) << location;
        for (const auto& [gameSection, note] : games)
        {
            SCOPED_TRACE(gameSection);
            readRules(game(), note);
            EXPECT_EQ(journal(game()).findStorylineElement(Gamecore::MID_PresentDays, std::string("note_") + note),
                      std::nullopt);
            skipIn(game(), location, gameSection);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_NE(journal(game()).findStorylineElement(Gamecore::MID_PresentDays, std::string("note_") + note),
                      std::nullopt);
        }
    }
}
}
