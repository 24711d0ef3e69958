// How a play script fails: before the first frame for a bad line, at once
// for a name that names nothing or a round whose targets left are all
// covered, past the ceiling for a wait that never holds; each with a report
// of what the game showed and its last frame.
#include "game/testing/player/player.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The new game's yard, the intro skipped.
const std::string inTheYard = "new_game\n"
                              "wait cutscene open\n"
                              "click widget cutscene skip\n"
                              "wait cutscene closed\n";

// At the desk's round, Velto's welcome answered, the tutorial done and the
// gate open as the play-through has them.
const std::string atTheDesk = inTheYard + "velto\n"
                                          "wait widget tutorial button_ok\n"
                                          "click widget tutorial button_ok\n"
                                          "click object yard/yard/gate\n"
                                          "wait state yard/yard/gate open\n"
                                          "click object yard/yard/to_workshop\n"
                                          "wait section workshop\n"
                                          "click object workshop/workshop/to_desk\n"
                                          "wait section desk\n";

struct FailingScript
{
    const char* name;
    std::string text;
    // Fragments the report holds.
    std::vector<std::string> report;
    bool startsTheGame;
    // The failing line, whose frame is kept.
    int line = 5;
};

class PlayerFailureTest : public testing::TestWithParam<FailingScript>
{
};

TEST_P(PlayerFailureTest, StopsAtItsLineWithAReport)
{
    const FailingScript& script = GetParam();
    TemporaryFolder folder;
    const fs::path file = folder / (std::string(script.name) + ".steps");
    std::ofstream(file) << script.text;
    Player::Options options;
    options.frameTime = 0.1f;
    options.comparePictures = false;
    options.ceiling = std::chrono::seconds(5);
    options.output = folder / "output";

    const Player::Outcome outcome = Player::play(file, options);

    EXPECT_FALSE(outcome.passed);
    for (const std::string& fragment : script.report)
        EXPECT_NE(outcome.report.find(fragment), std::string::npos) << fragment << "\nin:\n" << outcome.report;
    if (!script.startsTheGame)
    {
        EXPECT_EQ(outcome.frames, 0);
        return;
    }
    const fs::path frame =
        folder / "output" / (std::string(script.name) + "_line" + std::to_string(script.line) + ".png");
    EXPECT_TRUE(fs::exists(frame)) << "the frame of the failed step";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayerFailureTest,
    testing::Values(
        FailingScript{"bad_line", inTheYard + "jump over the gate\n", {"bad_line.steps:5: unknown step 'jump'"}, false},
        FailingScript{
            "no_object",
            inTheYard + "click object yard/yard/unicorn\n",
            {"no_object.steps:5: 'click object yard/yard/unicorn' failed: the section has no object 'unicorn'",
             "location: yard, section: yard", "gate=closed", "inventory:", "last log lines:"},
            true},
        FailingScript{"wait_runs_out",
                      inTheYard + "wait location nowhere\n",
                      {"wait_runs_out.steps:5: 'wait location nowhere' failed: waited 5 s for the location 'nowhere'",
                       "location: yard, section: yard", "rope=", "layouts: hud tutorial"},
                      true},
        // A game left in the yard is saved: the menu offers to continue it,
        // and no new game without "/dev".
        FailingScript{"saved_game",
                      inTheYard + "restart\nnew_game\n",
                      {"saved_game.steps:6: 'new_game' failed: the main menu hides 'button_start_game': the profile "
                       "holds a saved game, and only /dev shows a new game then",
                       "(menu main)", "profile: Player"},
                      true,
                      6},
        // The first step plays the first stage; the second finds the coin of
        // the next under the cloth that nobody moved.
        FailingScript{"round_covered",
                      atTheDesk + "hob_round desk\nhob_round desk\n",
                      {"round_covered.steps:15: 'hob_round desk' failed: waited for a target of the round to click, "
                       "but every target left of stage 1 lies under something else",
                       "location: workshop, section: desk", "cloth=covering", "last log lines:"},
                      true,
                      15}),
    [](const testing::TestParamInfo<FailingScript>& info) { return std::string(info.param.name); });

// A wrong text fails the step after which it shows or is logged, though the
// step itself succeeds: here the tutorial's first text, changed in a copy of
// the sample data. The tutorial opens as the cutscene closes, in one step or
// the next.
struct WrongText
{
    const char* name;
    const char* tutorialText;
    const char* report;
};

class PlayerTextTest : public testing::TestWithParam<WrongText>
{
};

TEST_P(PlayerTextTest, FailsTheStepAfterWhichItShows)
{
    const WrongText& wrong = GetParam();
    TemporaryFolder folder;
    const fs::path data = folder / "data";
    fs::copy(ORB_GAME_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path strings = data / "resources" / "strings.xml";
    std::string table;
    {
        std::ifstream in(strings);
        table.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string original = "<hint_bottle text=\"When the bottle is full,\\nclick it for a hint.\"/>";
    const std::size_t at = table.find(original);
    ASSERT_NE(at, std::string::npos);
    table.replace(at, original.size(), wrong.tutorialText);
    std::ofstream(strings) << table;
    const fs::path file = folder / "tutorial.steps";
    std::ofstream(file) << inTheYard + "wait widget tutorial button_ok\n";
    Player::Options options;
    options.frameTime = 0.1f;
    options.comparePictures = false;
    options.ceiling = std::chrono::seconds(20);
    options.dataFolder = data;

    const Player::Outcome outcome = Player::play(file, options);

    EXPECT_FALSE(outcome.passed);
    EXPECT_NE(outcome.report.find(wrong.report), std::string::npos) << outcome.report;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlayerTextTest,
    testing::Values(WrongText{"IdAsText", "<hint_bottle text=\"notes/cellar\"/>",
                              "failed: the screen shows the string id 'notes/cellar' instead of its text"},
                    WrongText{"MissingId", "",
                              "failed: the game logged an error: "
                              "StringBase::getString(): string \"tutorial/hint_bottle\" not found"}),
    [](const testing::TestParamInfo<WrongText>& info) { return std::string(info.param.name); });
}

// Clicks on the drift's moving objects, with the workshop's mirror leading
// straight there in a copy of the sample data. At a coarse frame time an
// object moves further in one frame than a small one is wide: a point found
// frames before the press misses it.
class PlayerDriftTest : public testing::TestWithParam<float>
{
};

TEST_P(PlayerDriftTest, ClicksTheDriftingObjectsAsTheyPass)
{
    TemporaryFolder folder;
    const fs::path data = folder / "data";
    fs::copy(ORB_GAME_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path workshop = data / "resources" / "scenes" / "workshop" / "workshop.xml";
    std::string scene;
    {
        std::ifstream in(workshop);
        scene.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string hall = "location=\"../ether_world/hall.loc\"";
    const std::size_t at = scene.find(hall);
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, hall.size(), "location=\"../ether_world/drift.loc\"");
    std::ofstream(workshop) << scene;
    const fs::path file = folder / "drift.steps";
    std::ofstream(file) << inTheYard + "velto\n"
                                       "wait widget tutorial button_ok\n"
                                       "click widget tutorial button_ok\n"
                                       "click object yard/yard/gate\n"
                                       "wait state yard/yard/gate open\n"
                                       "click object yard/yard/to_workshop\n"
                                       "wait section workshop\n"
                                       "click object workshop/workshop/to_mirror\n"
                                       "wait section drift\n"
                                       "click object drift/drift/searchable-00\n"
                                       "wait state drift/drift/searchable-00 found\n"
                                       "click object drift/drift/searchable-01\n"
                                       "wait state drift/drift/searchable-01 found\n";
    Player::Options options;
    options.frameTime = GetParam();
    options.comparePictures = false;
    options.ceiling = std::chrono::seconds(20);
    options.dataFolder = data;

    const Player::Outcome outcome = Player::play(file, options);

    EXPECT_TRUE(outcome.passed) << outcome.report;
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, PlayerDriftTest, testing::Values(1.0f / 60.0f, 0.25f),
                         [](const testing::TestParamInfo<float>& info) {
                             return "OneFrameIn" + std::to_string(std::lround(1.0f / info.param));
                         });
