// The rules box of every mini-game the sample places: its first opening shows
// it once by itself, the panel's help shows it again, a second opening does
// not, and a continued game remembers that it was shown.
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/hud/tests/velto_play.h"

#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
using FsmStates::IngameDialogOpen;
using LocationPlay::active;
using LocationPlay::frame;
using LocationPlay::stepUntil;

// One row of the table that drives the tests. It holds plain pointers to string literals, which
// live as long as the program, so the copies gtest makes of the rows stay valid.
struct Minigame
{
    // Compared with the model's current location name and handed to goToLocation(). It can differ
    // from the main section: the location "13_main_room_3" has the main section "main_room".
    const char* location;
    // The section that leave() waits for after the mini-game is closed.
    const char* mainSection;
    // Target of the GotoSection event and also the suffix of the test's name, so it has to be
    // unique in the table and made of letters, digits and underscores.
    const char* section;
    // Last part of the text id. It is a field of its own because it may differ from the section:
    // "pz01_spare_parts_box" has its rules under "rules/spare_parts_box".
    const char* rules;
    // Folder of the rules picture: "pz07_shuffle" gives "/minigames/pz07_shuffle/rules.png".
    const char* folder;
};

// gtest finds this by argument-dependent lookup and prints a failing row as "yard/shed_lock";
// without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Minigame& game)
{
    return out << game.location << "/" << game.section;
}

// The first row has a second use: the continued-game test takes it by index as the shed lock, so a
// new row must not go before it. Rows of one location stand together, which lets reach() skip the
// journey when the game is already there.
const Minigame minigames[] = {
    {"yard", "yard", "shed_lock", "shed_lock", "pz07_shuffle"},
    {"workshop", "workshop", "wall_safe", "wall_safe", "pz09_safe_cracking"},
    {"workshop", "workshop", "pz01_spare_parts_box", "spare_parts_box", "pz01_spare_parts_box"},
    {"attic", "attic", "safe", "safe", "pz18_simple_safe"},
    {"attic", "attic", "drafting_table", "drafting_table", "pz13_drawing_completion"},
    {"attic", "attic", "notice_board", "notice_board", "pz02_announcements_board"},
    {"attic", "attic", "torn_sketch", "torn_sketch", "pz10_assembling_the_drawing"},
    {"cellar", "cellar", "control_unit", "control_unit", "pz03_ecu_wires_connection"},
    {"cellar", "cellar", "coil", "coil", "pz14_turning_on_velto_coil"},
    {"cellar", "cellar", "office_door", "office_door", "pz05_opening_veltos_office"},
    {"cellar", "cellar", "teleport", "teleport", "pz04_teleport_control"},
    {"cellar", "cellar", "assembly_door", "assembly_door", "pz06_assembly_room_door"},
    {"13_main_room_3", "main_room", "pole", "pole", "pz27_electric_pole"},
    {"13_main_room_3", "main_room", "crypto", "crypto", "pz12_crypto_book"},
    {"13_main_room_3", "main_room", "pigeon_catch", "pigeon_catch", "pz25_pigeon_catch"},
    {"13_main_room_3", "main_room", "pipes", "pipes", "pz26_pipes"},
    {"13_main_room_3", "main_room", "boltbar", "boltbar", "pz24_opening_veltos_office"},
    {"13_main_room_3", "main_room", "xray", "xray", "pz23_x_ray"},
    {"13_main_room_3", "main_room", "pigeons_nest", "pigeons_nest", "pz22_pigeons_nest"},
    {"13_main_room_3", "main_room", "gears", "gears", "pz11_gears"},
    {"13_main_room_3", "main_room", "address", "address", "pz16_getting_the_address"},
    {"13_main_room_3", "main_room", "hatch", "hatch", "pz20_shaft_hatch"},
    {"13_main_room_3", "main_room", "lock", "lock", "pz21_combination_lock"},
    {"13_main_room_3", "main_room", "telephone", "telephone", "pz19_disc_telephone"},
    {"13_main_room_3", "main_room", "music_box", "music_box", "pz17_music_box"},
};

bool inSection(const GameHarness& game, const char* name)
{
    // No section may be current, so the pointer is tested before the name. The name alone is not
    // enough either: the location must also have settled, or the next step would act on it too
    // early.
    const Gamecore::Section* current = LocationPlay::location(game).getCurrentSection();
    return current && current->getName() == name && LocationPlay::settled(game);
}

// The location is entered anew only when the game is elsewhere. Velto's
// calls on the way, which would take the clicks, are put away.
void reach(GameHarness& game, const Minigame& minigame)
{
    if (Harness::gameState(game).getModel().getCurrentLocationName() != minigame.location)
        LocationPlay::goToLocation(game, minigame.location);
    // Done even when no journey was needed, since a call may also be open in the location where
    // the game already stands.
    VeltoPlay::closeBoth(game);
}

void open(GameHarness& game, const Minigame& minigame)
{
    Harness::post(game, LocationEvents::GotoSection(minigame.section, false, false));
    // Posting the event does not open the section by itself; frames have to run until the section
    // is current and settled.
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, minigame.section); })) << "the mini-game shows";
}

void leave(GameHarness& game, const Minigame& minigame)
{
    Harness::post(game, LocationEvents::ExitCurrentSection());
    // Waits for the main section, not for a section named after the location: for "pole" that is
    // "main_room".
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, minigame.mainSection); })) << "back in the location";
}

// The mini-game's rules box shows, alone in the queue; the player closes it.
void expectRulesBoxClosed(GameHarness& game, const Minigame& minigame)
{
    // The dereference on the next line depends on this assertion, which leaves the helper when no
    // box has opened.
    ASSERT_TRUE(stepUntil(game, [&] { return active<IngameDialogOpen>(game) != nullptr; })) << "the rules box opens";
    // The reference belongs to the open dialog state and must not be used once the box has closed;
    // the checks after the click therefore ask for the active state again.
    const IngameDialogOpen& dialog = *active<IngameDialogOpen>(game);
    const Gamecore::MessageBoxData& message = dialog.getMessage();
    EXPECT_EQ(message.getKind(), "message_with_picture");
    EXPECT_EQ(message.getTextId(), std::string("rules/") + minigame.rules);
    EXPECT_EQ(message.getPicture(), "/minigames/" + std::string(minigame.folder) + "/rules.png");
    // Read while the box is still open: the message on show counts, hence one and not zero.
    EXPECT_EQ(Harness::gameState(game).getModel().getMessageCount(), 1u) << "one box, not one a time";
    DialogSteps::clickButton(game, dialog.getDialog(), "button_ok");
    ASSERT_TRUE(stepUntil(game, [&] { return active<IngameDialogOpen>(game) == nullptr; })) << "the box closes";
    // A second box would need some frames to appear. Checked right after the first one closed, its
    // absence would prove nothing.
    game.step(frame, 5);
    EXPECT_EQ(active<IngameDialogOpen>(game), nullptr) << "no second box follows";
}

// The suite's base is already a test fixture, so the parameter comes in through WithParamInterface
// and not through TestWithParam, which would bring a second Test base.
class MinigameRulesTest : public LocationPlay::GameSuite, public ::testing::WithParamInterface<Minigame>
{
};

// One walk through a row: the first opening shows the box, help shows it again while the mini-game
// is still open, and after leaving and entering again no box may come.
TEST_P(MinigameRulesTest, TheFirstOpeningAndTheHelpShowTheRulesAndASecondOpeningDoesNot)
{
    const Minigame& minigame = GetParam();
    reach(game(), minigame);
    // A failed ASSERT in a helper returns from that helper alone. Without this check the test
    // would go on in a section that was not reached and report misleading follow-up failures.
    ASSERT_FALSE(HasFatalFailure());

    open(game(), minigame);
    ASSERT_FALSE(HasFatalFailure());
    expectRulesBoxClosed(game(), minigame);
    ASSERT_FALSE(HasFatalFailure());

    Harness::post(game(), GameEvents::HelpMinigame());
    expectRulesBoxClosed(game(), minigame);
    ASSERT_FALSE(HasFatalFailure());

    leave(game(), minigame);
    ASSERT_FALSE(HasFatalFailure());
    open(game(), minigame);
    ASSERT_FALSE(HasFatalFailure());
    // Gives a box the same five frames to appear as in expectRulesBoxClosed().
    game().step(frame, 5);
    EXPECT_EQ(active<IngameDialogOpen>(game()), nullptr) << "the second opening shows no rules";
    // Ends in the main section again, so that the mini-game does not stay open behind the test.
    leave(game(), minigame);
    EXPECT_EQ(LocationPlay::errors(game()), "");
}

INSTANTIATE_TEST_SUITE_P(Sample, MinigameRulesTest, ::testing::ValuesIn(minigames),
                         [](const ::testing::TestParamInfo<Minigame>& info) {
                             // Makes names such as "Sample/MinigameRulesTest.<test>/shed_lock", so
                             // a single mini-game can be picked with a filter.
                             return std::string(info.param.section);
                         });

// The flag that the rules were shown is kept in the saved game.
TEST(MinigameRulesContinuedTest, AContinuedGameDoesNotShowTheRulesAgain)
{
    const Minigame& shedLock = minigames[0];
    // Declared ahead of both games, so it is destroyed after them and the saved game is still
    // there for the second one.
    const TemporaryFolder dataHome;
    {
        GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
        LocationPlay::enterNewGame(game);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        reach(game, shedLock);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        open(game, shedLock);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        expectRulesBoxClosed(game, shedLock);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        leave(game, shedLock);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // Quit from the main section; the closing brace then destroys this game before the next
        // one opens the same data folder.
        LocationPlay::quit(game);
    }
    // A new harness shares nothing with the first but the data folder, so what it knows about the
    // rules must have come from the saved game.
    GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
    LocationPlay::continueGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    reach(game, shedLock);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The first opening in this run: without the remembered flag the box would come up here, as it
    // does in a new game.
    open(game, shedLock);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    game.step(frame, 5);
    EXPECT_EQ(active<IngameDialogOpen>(game), nullptr) << "the continued game remembers the rules shown";
    EXPECT_EQ(LocationPlay::errors(game), "");
}
}
