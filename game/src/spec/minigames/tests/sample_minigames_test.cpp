// Every mini-game of the sample world entered where the player finds it and
// skipped as the HUD's panel does: each reaches its finished state (or the
// section it moves on to) without a logged error.
#include "fsm/game_events.h"
#include "fsm/location/tests/location_play.h"

#include "gamecore/location_base.h"
#include "gamecore/minigame.h"
#include "gamecore/puzzle_model.h"
#include "gamecore/section.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct SampleMinigame
{
    const char* location;
    const char* section;
};

class SampleMinigameTest : public ::testing::TestWithParam<SampleMinigame>
{
};

Gamecore::Section* currentSection(GameHarness& game)
{
    return LocationPlay::location(game).getCurrentSection();
}

TEST_P(SampleMinigameTest, IsSkippedToItsEndWithoutAnError)
{
    const SampleMinigame& sample = GetParam();
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure()) << Harness::errors(game);
    if (std::string(sample.location) != "yard")
        LocationPlay::goToLocation(game, sample.location);
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game, LocationEvents::GotoSection(sample.section, false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] {
        const Gamecore::Section* section = currentSection(game);
        return section && section->getName() == sample.section && LocationPlay::settled(game);
    })) << sample.section << " shows";
    Gamecore::Section& shown = *currentSection(game);
    ASSERT_NE(shown.getMinigame(), nullptr);
    const Gamecore::PuzzleModel& model = shown.getMinigame()->getModel();
    EXPECT_FALSE(model.isSolved());

    Harness::post(game, GameEvents::SkipMinigame());
    EXPECT_TRUE(LocationPlay::stepUntil(game, [&] { return model.isFinished(); })) << "finished after the skip";
    EXPECT_TRUE(model.isSolved());
    EXPECT_EQ(Harness::errors(game), "");
}

INSTANTIATE_TEST_SUITE_P(
    World, SampleMinigameTest,
    ::testing::Values(SampleMinigame{"workshop", "pz01_spare_parts_box"}, SampleMinigame{"workshop", "wall_safe"},
                      SampleMinigame{"yard", "shed_lock"}, SampleMinigame{"attic", "notice_board"},
                      SampleMinigame{"attic", "drafting_table"}, SampleMinigame{"attic", "torn_sketch"},
                      SampleMinigame{"cellar", "office_door"}, SampleMinigame{"cellar", "teleport"},
                      SampleMinigame{"cellar", "assembly_door"}, SampleMinigame{"cellar", "control_unit"},
                      SampleMinigame{"cellar", "coil"},
                      SampleMinigame{"13_main_room_3", "pole"}, SampleMinigame{"13_main_room_3", "crypto"},
                      SampleMinigame{"13_main_room_3", "pigeon_catch"}, SampleMinigame{"13_main_room_3", "pipes"},
                      SampleMinigame{"13_main_room_3", "boltbar"}, SampleMinigame{"13_main_room_3", "xray"},
                      SampleMinigame{"13_main_room_3", "pigeons_nest"}, SampleMinigame{"13_main_room_3", "gears"},
                      SampleMinigame{"13_main_room_3", "address"},
                      SampleMinigame{"attic", "safe"}, SampleMinigame{"13_main_room_3", "hatch"},
                      SampleMinigame{"13_main_room_3", "lock"}, SampleMinigame{"13_main_room_3", "telephone"},
                      SampleMinigame{"13_main_room_3", "music_box"}),
    [](const ::testing::TestParamInfo<SampleMinigame>& info) { return std::string(info.param.section); });
}
