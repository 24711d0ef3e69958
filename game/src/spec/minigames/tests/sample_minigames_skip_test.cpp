// Every mini-game of the sample game skipped through the HUD's puzzle panel,
// its Skip and then Yes, by mouse: from where the player finds the game and
// after a few moves of play, which may leave a piece in the hand. Each reaches
// its solved, finished end (or the section it moves on to) without a logged
// error.
#include "game/testing/player/opening_steps.h"
#include "game/testing/player/player.h"
#include "game/testing/player/runner.h"
#include "game/testing/player/step_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// One game as pieces of a step script. The pieces are joined without separators, so each of them
// must end with a newline.
struct SampleMinigame
{
    const char* section;
    // From the yard, its gate open, to the game shown.
    std::string way;
    // Play short of solving it.
    std::string moves;
    // What shows once it has finished.
    std::string end = "wait minigame finished\n";
};

// Prints the section's name alone rather than the whole script. The test parameter is a tuple, and
// gtest looks this function up for the element inside it by its type's namespace.
void PrintTo(const SampleMinigame& game, std::ostream* out)
{
    *out << game.section;
}

// Decides whether a game's moves go into the script before the skip.
enum class Skipped
{
    AtTheStart,
    HalfPlayed,
};

// A game's rules show by themselves the first time it opens.
const std::string rulesClosed = "wait dialog\n"
                                "click widget dialog button_ok\n";

// Skip only opens a question, so the script waits for the dialog before it clicks Yes; a click
// sent too early would find no button.
const std::string skipByThePanel = "click widget hud puzzle_skip\n"
                                   "wait dialog\n"
                                   "click widget dialog button_yes\n";

// Through the object "to_" + game of the place, to the section of that name
// unless another is given.
std::string way(const std::string& location, const std::string& place, const std::string& game,
                const std::string& section = "")
{
    // For the shed lock, with an empty location, this gives "click object yard/yard/to_shed_lock"
    // and then "wait section shed_lock". The location comes first and is itself a run of steps, so
    // it needs its own final newline.
    return location + "click object " + place + "/to_" + game + "\nwait section " + (section.empty() ? game : section) +
           "\n";
}

// The section is passed on for the spare parts box, whose object is to_spare_parts_box while its
// section is pz01_spare_parts_box.
std::string inWorkshop(const std::string& game, const std::string& section = "")
{
    return way("text workshop\nwait section workshop\n", "workshop/workshop", game, section);
}

std::string inAttic(const std::string& game)
{
    // Waits for the banner to go as well as for the section, so that the click on the game's
    // object comes only after it.
    return way("text attic\nwait section attic\nwait banner gone\n", "attic/attic", game);
}

std::string inCellar(const std::string& game)
{
    return way("text downstairs\nwait section cellar\nvelto\n", "cellar/cellar", game);
}

// Ends in the same section and place as inCellar; only the first step differs.
std::string atTheWires(const std::string& game)
{
    return way("text wires\nwait section cellar\nvelto\n", "cellar/cellar", game);
}

// The steps in before run after the arrival and ahead of the click on the game's object, for games
// that need something done in the room first. Being part of the way, they run in both suites.
std::string inLab(const std::string& game, const std::string& before = "")
{
    return way("text lab\nwait section main_room\nwait banner gone\n" + before, "13_main_room_3/main_room", game);
}

const std::vector<SampleMinigame>& sampleMinigames()
{
    // Built once and shared by both suites. An entry without a fourth value keeps the default end,
    // the wait for the finished game; one that gives it moves on to another section instead. Point
    // lists for turned parts follow an arc: the wall safe's go from 100,0 through 98,17 to 50,87,
    // a circle of radius 100 in steps of ten degrees, sixty in all, and the safe's reach 71,71,
    // forty-five degrees, in steps of three. Waits for a state around the moves make sure that the
    // game is ready for them and has settled again.
    static const std::vector<SampleMinigame> games = {
        {"shed_lock", way("", "yard/yard", "shed_lock"),
         "wait minigame state Active\ndrag figure#2 0,-20 0,-45 0,-70 0,-80 0,-80\nwait minigame state Active\n"},
        {"wall_safe", inWorkshop("wall_safe"),
         "wait minigame state Active\ndrag handle_center 0,0 100,0 98,17 94,34 87,50 77,64 64,77 50,87\n"
         "wait minigame state Active\n"},
        {"pz01_spare_parts_box", inWorkshop("spare_parts_box", "pz01_spare_parts_box"),
         "wait minigame state Active\nclick node bolt_a\nclick node bolt_b\nwait minigame state Active\n",
         "wait section pz01_spare_parts_box_inset\n"},
        {"drafting_table", inAttic("drafting_table"),
         "wait minigame state Active\nmove mark 0,0 0,0\ndrag mark 100,0 200,0 300,0 400,0\nwait minigame state "
         "Active\n"},
        // The free magnet put down on the notice, where it is busy.
        {"notice_board", inAttic("notice_board"),
         "wait minigame state Idle\nclick node magnet#2\nmove magnet#2 -40,-20 -80,-40 -120,-60 -160,-80\n"
         "click node magnet#2\nwait minigame state Idle\n"},
        {"torn_sketch", inAttic("torn_sketch"),
         "wait minigame state Idle\nclick node piece#1 right\nwait minigame state Idle\ndrag piece#1 to 312 250\n"
         "move piece#1 0,0 0,0 0,0 0,0 0,0 0,0\ndrag piece#1 to 312 250\nwait minigame state Idle\n"},
        {"safe", inAttic("safe"),
         "wait minigame state Idle\ndrag handle 0,0 100,0 100,5 99,10 99,16 98,21 97,26 95,31 93,36 91,41 89,45 87,50 "
         "84,54 81,59 78,63 74,67 71,71\nwait minigame state Idle\n"},
        // The lock-pick left in the hand under the second slot.
        {"office_door", inCellar("office_door"),
         "click node lockpick_mask 0,0\nmove lockpick_mask 90,0 90,0 90,0 90,0 90,0 90,0 90,0 90,0 90,0 90,0 90,0 "
         "90,0\n"
         "move lockpick_mask 0,-10 0,-25 0,-35 0,-45 0,-55 0,-65 0,-70 0,-70\nmove lockpick_mask 0,20 0,40 0,60 "
         "0,60\n"},
        {"teleport", inCellar("teleport"), "click node button_off\nclick node switch_1_mask\n"},
        {"assembly_door", inCellar("assembly_door"),
         "click node gear_a.png\nclick node gear_b.png\nmove spring_a.png 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0\n",
         "wait section inset_assembler\n"},
        {"control_unit", atTheWires("control_unit"),
         "wait minigame state Active\nclick node left_pin_1\nclick node cleat_1_mask_left\nwait minigame state "
         "Active\n"},
        {"coil", atTheWires("coil"),
         "wait minigame state Idle\nclick node wire_mask#2 0,0\nmove wire_end_cleat#2 50,-20\n"
         "click node wire_end_cleat#2 0,0\nwait minigame state Idle\n"},
        {"pigeons_nest", inLab("pigeons_nest"),
         "wait minigame state Idle\nclick node twig_4a\nwait minigame state Idle\nclick node twig_3a\n"
         "wait minigame state Idle\n"},
        {"address", inLab("address"),
         "wait minigame state Idle\nclick node btn_date_00_mask\nclick node btn_date_01_mask\nwait minigame state "
         "Idle\n"},
        {"boltbar", inLab("boltbar"),
         "drag lockpick_mask 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 0,0 50,0 50,0 50,0 50,0 50,0 50,0 50,0 50,-10 50,-25 "
         "50,-40 50,-55 50,-70 50,-70 50,-30 50,0\n"},
        {"xray", inLab("xray"), "click node switch02_mask\nclick node switch03_mask\nwait minigame state Idle\n"},
        // The disc left in the hand, turned part of the way.
        {"hatch", inLab("hatch"),
         "wait minigame state Idle\nclick node disc3 45,0\nwait minigame state Rotate\n"
         "move disc3 45,0 45,-2 45,-5 44,-7 44,-9 43,-12 43,-14 42,-16 41,-18 40,-20\n"},
        // With the note read, the lock shows its clue.
        {"lock",
         inLab("lock", "click object 13_main_room_3/main_room/note\nwait state 13_main_room_3/main_room/note read\n"),
         "wait minigame state Idle\ndrag disc0 0,5 0,10 0,15 0,20 0,25 0,30 0,35 0,40 0,45 0,50 0,55 0,60 0,65 0,70 "
         "0,75 0,80 0,85 0,90 0,95 0,100\nwait minigame state Idle\n"},
        {"gears",
         inLab("gears", "click object 13_main_room_3/main_room/control_panel_fx\n"
                        "wait state 13_main_room_3/main_room/control_panel_fx on\n"),
         "wait minigame state Active\nclick node gear_04\nclick node peg_01\nwait minigame state Active\n"},
        {"telephone", inLab("telephone"),
         "wait minigame state Active\ndrag hole_mask_09 -12,-20 -21,-42 -25,-65 -25,-89 -22,-112 -14,-134 -3,-155 "
         "12,-173 30,-189 50,-201 72,-209 95,-214 119,-214 142,-210 164,-203 185,-191 203,-176 218,-159 231,-139 "
         "239,-117 243,-93 244,-70 240,-47 233,-24 221,-4 206,14 189,30 177,38\nwait minigame state Active\n"},
        // The tune begun.
        {"music_box", inLab("music_box"),
         "wait minigame state NoCoin\nclick node coin_down_mask\nwait minigame state WithCoin\nclick node coin_slot\n"
         "wait minigame state Play\nclick node key1_mask\nwait minigame state Play\n",
         "wait section music_box_explore\n"},
        {"pigeon_catch", inLab("pigeon_catch"),
         "wait minigame state Idle\nclick node hex_3_2_mask\nwait minigame state Idle\n"},
        {"pipes", inLab("pipes"), "wait minigame state Active\nclick node switch_0\nwait minigame state Active\n"},
        {"pole", inLab("pole"),
         "wait minigame state Idle\nclick node connector#7\nclick node pin06\nwait minigame state Idle\n"},
        // The stencil left in the hand.
        {"crypto", inLab("crypto"), "wait minigame state Active\nclick node stencil\nwait minigame state Move\n"},
    };
    return games;
}

// The parameter pairs a game with a stage of play, so that one test body serves both suites.
class SampleMinigameSkipTest : public ::testing::TestWithParam<std::tuple<SampleMinigame, Skipped>>
{
};

TEST_P(SampleMinigameSkipTest, ThePanelsSkipSolvesAndFinishesIt)
{
    const auto& [game, skipped] = GetParam();
    // The order matters: each run starts a new game, so the rules show when the mini-game opens
    // and have to be closed before any move or the skip. At the start the moves are replaced by
    // nothing, and the skip follows the rules directly.
    const std::string text = Player::newGameInTheOpenYard + game.way + rulesClosed +
                             (skipped == Skipped::HalfPlayed ? game.moves : "") + skipByThePanel + game.end;
    std::vector<Player::Step> steps;
    // A mistake in the script stops the test here with the whole text printed, before the runner
    // starts, so it is not taken for a failure of the game.
    ASSERT_NO_THROW(steps = Player::parseSteps(text, game.section)) << text;
    Player::Options options;
    // The outcome rests on the steps themselves, such as the final wait, and not on how the screen
    // looks.
    options.comparePictures = false;
    const Player::Outcome outcome = Player::Runner(game.section, options).run(steps);
    EXPECT_TRUE(outcome.passed) << outcome.report;
}

std::string sectionOf(const ::testing::TestParamInfo<std::tuple<SampleMinigame, Skipped>>& info)
{
    // The stage is left out of the name, which works because each suite below has a single stage
    // and no section is listed twice. Putting both stages into one suite would give two tests the
    // same name, which gtest refuses.
    return std::get<0>(info.param).section;
}

// Two suites, which CTest runs side by side.
INSTANTIATE_TEST_SUITE_P(AtTheStart, SampleMinigameSkipTest,
                         ::testing::Combine(::testing::ValuesIn(sampleMinigames()),
                                            ::testing::Values(Skipped::AtTheStart)),
                         sectionOf);
// The same games again, this time with their moves played before the skip. The prefix is what
// tells these tests from those of the suite above, as the names after it are the same.
INSTANTIATE_TEST_SUITE_P(HalfPlayed, SampleMinigameSkipTest,
                         ::testing::Combine(::testing::ValuesIn(sampleMinigames()),
                                            ::testing::Values(Skipped::HalfPlayed)),
                         sectionOf);
}
