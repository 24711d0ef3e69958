// Every mini-game of the sample world entered where the player finds it and
// skipped as the HUD's panel does: each reaches its finished state (or the
// section it moves on to) without a logged error.
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/dialog_steps.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// `section` does two jobs: it is the name posted in GotoSection and compared with getName(), and
// it is the suffix of the generated test name.
struct SampleMinigame
{
    const char* location;
    const char* section;
};

class SampleMinigameTest : public ::testing::TestWithParam<SampleMinigame>
{
};

// Asked of the location again at each call, because the current section changes while the game
// steps. The result can be null, so callers check it before using it.
Gamecore::Section* currentSection(GameHarness& game)
{
    return LocationPlay::location(game).getCurrentSection();
}

TEST_P(SampleMinigameTest, IsSkippedToItsEndWithoutAnError)
{
    const SampleMinigame& sample = GetParam();
    GameHarness game;
    LocationPlay::enterNewGame(game);
    // An ASSERT inside a helper returns only from that helper. Without this check the test would
    // go on with a game that did not start.
    ASSERT_FALSE(HasFatalFailure()) << Harness::errors(game);
    // A yard row skips the travel, since it counts on a new game already standing there. The
    // std::string makes this a comparison of text, not of two pointers.
    if (std::string(sample.location) != "yard")
        LocationPlay::goToLocation(game, sample.location);
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game, LocationEvents::GotoSection(sample.section, false, false));
    // The posted event takes effect only as the game is stepped. The wait needs both the right
    // name and a settled location, and the null test covers frames that have no current section.
    ASSERT_TRUE(LocationPlay::stepUntil(game,
                                        [&] {
                                            const Gamecore::Section* section = currentSection(game);
                                            return section && section->getName() == sample.section &&
                                                   LocationPlay::settled(game);
                                        }))
        << sample.section << " shows";
    Gamecore::Section& shown = *currentSection(game);
    ASSERT_NE(shown.getMinigame(), nullptr);
    // The reference is held across the skip, so it relies on this section staying alive. Reading
    // the location again would make new sections and leave it dangling.
    const Gamecore::PuzzleModel& model = shown.getMinigame()->getModel();
    // Without this check, a puzzle that was already solved on entry would pass the rest of the
    // test with the skip doing nothing.
    EXPECT_FALSE(model.isSolved());

    Harness::post(game, GameEvents::SkipMinigame());
    // EXPECT instead of ASSERT, so that after a timeout the solved flag, the text and the log are
    // still checked.
    EXPECT_TRUE(LocationPlay::stepUntil(game, [&] { return model.isFinished(); })) << "finished after the skip";
    EXPECT_TRUE(model.isSolved());
    // The key is built from the puzzle description's name, not the section's: a description named
    // "jigsaw" needs the string "solved/jigsaw".
    EXPECT_TRUE(StringBase::instance()->hasString(CrcString("solved/" + shown.getMinigame()->getDesc().getName())))
        << "its solved line";
    EXPECT_EQ(Harness::errors(game), "");
}

// The last argument names each test after its section alone. Two rows with the same section would
// therefore clash even in different locations, and gtest accepts only letters, digits and
// underscores in such names.
INSTANTIATE_TEST_SUITE_P(
    World, SampleMinigameTest,
    ::testing::Values(SampleMinigame{"workshop", "pz01_spare_parts_box"}, SampleMinigame{"workshop", "wall_safe"},
                      SampleMinigame{"yard", "shed_lock"}, SampleMinigame{"attic", "notice_board"},
                      SampleMinigame{"attic", "drafting_table"}, SampleMinigame{"attic", "torn_sketch"},
                      SampleMinigame{"cellar", "office_door"}, SampleMinigame{"cellar", "teleport"},
                      SampleMinigame{"cellar", "assembly_door"}, SampleMinigame{"cellar", "control_unit"},
                      SampleMinigame{"cellar", "coil"}, SampleMinigame{"13_main_room_3", "pole"},
                      SampleMinigame{"13_main_room_3", "crypto"}, SampleMinigame{"13_main_room_3", "pigeon_catch"},
                      SampleMinigame{"13_main_room_3", "pipes"}, SampleMinigame{"13_main_room_3", "boltbar"},
                      SampleMinigame{"13_main_room_3", "xray"}, SampleMinigame{"13_main_room_3", "pigeons_nest"},
                      SampleMinigame{"13_main_room_3", "gears"}, SampleMinigame{"13_main_room_3", "address"},
                      SampleMinigame{"attic", "safe"}, SampleMinigame{"13_main_room_3", "hatch"},
                      SampleMinigame{"13_main_room_3", "lock"}, SampleMinigame{"13_main_room_3", "telephone"},
                      SampleMinigame{"13_main_room_3", "music_box"}),
    [](const ::testing::TestParamInfo<SampleMinigame>& info) { return std::string(info.param.section); });

// A mini-game of the sample world with its configuration cut in half.
struct DamagedMinigame
{
    const char* location;
    const char* section;
    // Below "resources".
    const char* config;
};

// Each test gets its own copy of the game data with one file damaged. The damage is done in the
// constructor, before the test body creates the game that reads the copy.
class DamagedMinigameTest : public ::testing::TestWithParam<DamagedMinigame>
{
protected:
    DamagedMinigameTest()
    {
        namespace fs = std::filesystem;
        // The whole resources folder is copied because the game is pointed at the copy as its data
        // folder. The original stays intact for the other tests.
        fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", data_.path() / "resources", fs::copy_options::recursive);
        const fs::path config = data_.path() / "resources" / GetParam().config;
        std::string text;
        // Reading up to a NUL character takes in the whole text file, line breaks included. The
        // temporary stream closes at the end of the statement, before the same file is opened for
        // writing.
        std::getline(std::ifstream(config), text, '\0');
        // Half of the length is rounded down, so 1001 bytes leave 500. The cut loses the closing
        // tag of the root element, so the file is no longer well-formed XML.
        std::ofstream(config, std::ios::trunc) << text.substr(0, text.size() / 2);
    }

    GameHarness::Options options() const
    {
        GameHarness::Options options;
        options.dataFolder = data_.path();
        return options;
    }

    // The expected text comes from the string base, so rewording the message does not break the
    // test. The prefix belongs to the form in which shownSystemDialog reports a dialog.
    static std::string damagedMessage()
    {
        return "message: " + StringBase::instance()->getString(CrcString("ui/messages/game_data_damaged"));
    }

    // The game is local to the test body and is destroyed before this member, so the folder
    // outlasts its reader.
    TemporaryFolder data_;
};

// The damaged game is approached in two ways: asked for from the location's main section, then set
// as the current section before a reset. Both must show the message and leave the record
// unfinished.
TEST_P(DamagedMinigameTest, DoesNotStartAndLeavesItsRecordUnfinished)
{
    const DamagedMinigame& damaged = GetParam();
    GameHarness game(options());
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());
    if (std::string(damaged.location) != "yard")
        LocationPlay::goToLocation(game, damaged.location);
    ASSERT_FALSE(HasFatalFailure());
    Gamecore::Section* main = currentSection(game);
    ASSERT_NE(main, nullptr);
    const std::string mainName = main->getName();
    // Found anew: reading the location again makes its sections anew.
    const auto model = [&]() -> const Gamecore::PuzzleModel& {
        return LocationPlay::location(game).getLocation()->getSection(damaged.section)->getMinigame()->getModel();
    };
    // The error is already logged once the location is entered, before the mini-game is asked for.
    // The second call leaves out entries about the damaged file, so anything else in the log fails
    // the test.
    EXPECT_NE(Harness::errors(game), "");
    EXPECT_EQ(Harness::errors(game, damaged.config), "") << "only the file's own error";

    Harness::post(game, LocationEvents::GotoSection(damaged.section, false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }));
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), damagedMessage());
    EXPECT_EQ(currentSection(game), main) << "the player stays where the mini-game was asked for";
    DialogSteps::answerSystemDialog(game, "button_ok");
    // Further frames run after the answer, so that a section change arriving late would still be
    // caught.
    game.step(LocationPlay::frame, 20);
    EXPECT_EQ(currentSection(game), main);
    EXPECT_FALSE(model().isFinished());

    // Entered at it, as a save that left the player there does.
    LocationPlay::gameState(game).getModel().setCurrentSectionName(damaged.section);
    // The section name has to be in the model before the reset, which enters the location from
    // that state.
    Harness::post(game, FsmStates::LocationBase::EventReset());
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }));
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), damagedMessage());
    DialogSteps::answerSystemDialog(game, "button_ok");
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return currentSection(game) && LocationPlay::settled(game); }));
    // Compared by name, because the reset makes the sections anew and the pointer in `main` no
    // longer serves.
    EXPECT_EQ(currentSection(game)->getName(), mainName) << "back at the section it was entered from";
    EXPECT_FALSE(model().isFinished());
    EXPECT_EQ(Harness::errors(game, damaged.config), "");
}

// The config path is used twice, to find the file to cut and to filter its errors from the log, so
// it must be spelled as the log spells it.
INSTANTIATE_TEST_SUITE_P(
    World, DamagedMinigameTest,
    ::testing::Values(DamagedMinigame{"cellar", "office_door", "minigames/pz05_opening_veltos_office/config.xml"},
                      DamagedMinigame{"13_main_room_3", "telephone", "minigames/pz19_disc_telephone/config.xml"}),
    [](const ::testing::TestParamInfo<DamagedMinigame>& info) { return std::string(info.param.section); });
}
