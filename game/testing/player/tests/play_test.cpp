// The sample game played from its scripts by mouse and keyboard, at the
// frame time the game usually runs with and at a slow one. Pictures are
// compared at the first only. ORB_PLAYER_BLESS=1 writes the frames of the
// screenshot steps as the new references instead. Each tour file is a suite
// of its own, played once at the usual frame time: some games count frames.
#include "game/testing/player/player.h"
#include "game/testing/player/tours.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{
struct Run
{
    std::string script;
    float frameTime;
    // A first start creates its profile in its steps.
    bool firstStart = false;
    // A tour's pictures lie in a folder of its own, named as its file.
    bool tour = false;
};

Player::Options optionsFor(const Run& run)
{
    Player::Options options;
    options.frameTime = run.frameTime;
    if (run.firstStart)
        options.profile.clear();
    options.comparePictures = run.frameTime == Player::Options().frameTime;
    const char* bless = std::getenv("ORB_PLAYER_BLESS");
    options.bless = options.comparePictures && bless && std::string(bless) == "1";
    options.references = ORB_PLAYER_REFERENCES;
    if (run.tour)
        options.references /= std::filesystem::path(run.script).stem();
    options.output =
        std::filesystem::path(ORB_PLAYER_OUTPUT) / testing::UnitTest::GetInstance()->current_test_suite()->name();
    return options;
}

void play(const Run& run)
{
    const Player::Outcome outcome =
        Player::play(std::filesystem::path(ORB_PLAYER_SCRIPTS) / run.script, optionsFor(run));
    std::cout << run.script << " at 1/" << std::lround(1.0f / run.frameTime) << " s: " << outcome.frames
              << " frames in " << outcome.seconds << " s\n";
    EXPECT_TRUE(outcome.passed) << outcome.report;
}

TEST(PlayThroughAt60, FromAFirstStartThroughTheCreditsBackToTheMainMenu)
{
    play({"play_through.steps", 1.0f / 60.0f, true});
}

TEST(PlayThroughAt10, FromAFirstStartThroughTheCreditsBackToTheMainMenu)
{
    play({"play_through.steps", 0.1f, true});
}

TEST(EtherAt60, TheHuntAndTheDriftBehindTheMirror)
{
    play({"ether.steps", 1.0f / 60.0f});
}

TEST(EtherAt10, TheHuntAndTheDriftBehindTheMirror)
{
    play({"ether.steps", 0.1f});
}

TEST(ContinueAt60, QuitInTheWorkshopThenContinueToTheCredits)
{
    play({"continue.steps", 1.0f / 60.0f, true});
}

TEST(ContinueAt10, QuitInTheWorkshopThenContinueToTheCredits)
{
    play({"continue.steps", 0.1f, true});
}

TEST(MenusAt60, TwoProfilesOptionsAcrossARestartAndTheCredits)
{
    play({"menus.steps", 1.0f / 60.0f, true});
}

TEST(MenusAt10, TwoProfilesOptionsAcrossARestartAndTheCredits)
{
    play({"menus.steps", 0.1f, true});
}

// Every mini-game reached from the yard by clicks on what the screen draws,
// its help opened and closed, with no cheat word.
TEST(WalkEveryMinigame, FromTheYardByClicksToEachGameAndItsHelp)
{
    play({"walk_every_minigame.steps", 1.0f / 60.0f, false, true});
}

// Music tracks a few hundredths of a second long, so that they end, and the
// next is picked, in frames that depend on the machine: the tour's pictures
// must still match, since the particles draw from the generator the pick
// would otherwise move.
TEST(TourYardWorkshopOnShortMusic, ItsPicturesHoldWhileTracksEndAtAnyFrame)
{
    namespace fs = std::filesystem;
    const TemporaryFolder data;
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", data / "resources", fs::copy_options::recursive);
    const fs::path shortSound = data / "resources/sound/sfx/ui/sfx_tooltip.ogg";
    for (const fs::directory_entry& track : fs::directory_iterator(data / "resources/sound/music"))
        fs::copy_file(shortSound, track.path(), fs::copy_options::overwrite_existing);

    Player::Options options;
    options.dataFolder = data.path();
    options.references = fs::path(ORB_PLAYER_REFERENCES) / "tour_yard_workshop";
    options.output = fs::path(ORB_PLAYER_OUTPUT) / "TourYardWorkshopOnShortMusic";
    const Player::Outcome outcome = Player::play(fs::path(ORB_PLAYER_SCRIPTS) / "tour_yard_workshop.steps", options);
    EXPECT_TRUE(outcome.passed) << outcome.report;
}

class TourTest : public testing::Test
{
public:
    explicit TourTest(std::string script) : script_(std::move(script)) {}

    void TestBody() override { play({script_, Player::Options().frameTime, false, true}); }

private:
    std::string script_;
};

// One suite a tour file, found as the program starts: a new tour needs no
// change to the build, only the new link its file brings about.
const bool toursRegistered = [] {
    for (const std::filesystem::path& tour : Player::tourFiles(ORB_PLAYER_SCRIPTS))
        testing::RegisterTest(Player::tourSuiteName(tour).c_str(), "PlaysOnceWithItsPictures", nullptr, nullptr,
                              __FILE__, __LINE__,
                              [script = tour.filename().string()]() -> testing::Test* { return new TourTest(script); });
    return true;
}();
}
