// A cutscene as the player meets it: its subtitle drawn over the yard, and
// the sample intro reopened when a game saved during it is continued.
#include "game/src/fsm/cutscene/tests/cutscene_game.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/model.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace CutsceneTesting::Drawing
{
class CutsceneDrawing : public CutsceneSuite
{
protected:
    // Pixels of the subtitle label's area in its green text colour.
    static int greenInLabel(const GameHarness::Frame& frame)
    {
        int count = 0;
        for (int y = CutsceneGame::labelY; y < CutsceneGame::labelY + CutsceneGame::labelHeight; ++y)
            for (int x = CutsceneGame::labelX; x < CutsceneGame::labelX + CutsceneGame::labelWidth; ++x)
            {
                const unsigned argb = frame.pixel(x, y);
                const unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
                count += g > 200 && r < 60 && b < 60;
            }
        return count;
    }
};

TEST_F(CutsceneDrawing, TheSubtitleIsDrawnOverTheLocationWhileItsTextShows)
{
    ASSERT_NE(game().start(R"(<gui_layout src="layout.gui"/><subtitles>)"
                           R"(<text id="cutscenes/intro/arrival" duration="1"/></subtitles><scripted/>)"),
              nullptr);
    const GameHarness::Frame shown = game().harness().captureFrame(0.1f);
    ASSERT_EQ(shown.width, 1024u);
    game().step(0.5f, 2);
    const GameHarness::Frame ended = game().harness().captureFrame(0.1f);
    EXPECT_GT(greenInLabel(shown), 200);
    EXPECT_LT(greenInLabel(ended), greenInLabel(shown) / 10);
}

// The sample intro opens on the first entry into the yard, takes its texts in
// turn as its voices end and its clock runs, and ends itself with its last text.
TEST(SampleIntro, PlaysItsTextsInTurnAndEndsItself)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(Harness::stepUntil(
        game, [&] { return Harness::active<FsmStates::CutsceneOpened>(game) != nullptr; }, 300))
        << Harness::errors(game);
    std::vector<std::string> shown;
    for (int frame = 0; frame < 400 && Harness::active<FsmStates::CutsceneOpened>(game); ++frame)
    {
        const FsmStates::CutsceneOpened& intro = *Harness::active<FsmStates::CutsceneOpened>(game);
        if (intro.getCurrentText() && (shown.empty() || shown.back() != intro.getCurrentText()->textId_))
            shown.push_back(intro.getCurrentText()->textId_);
        game.step(0.1f);
        // The voices play in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Harness::active<FsmStates::CutsceneOpened>(game), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"cutscenes/intro/arrival", "cutscenes/intro/letter",
                                               "cutscenes/intro/well", "cutscenes/intro/begin"}));
    EXPECT_FALSE(Harness::gameState(game).getModel().getCutscene().getName());
    EXPECT_FALSE(Harness::gameState(game).isCutsceneActive());
    EXPECT_EQ(Harness::errors(game), "");
}

// Quitting during a cutscene saves nothing; the save made as it opened
// brings it back from its start, and opening it then saves nothing again.
TEST(CutsceneSave, AGameSavedDuringTheIntroReopensItWithoutSavingAgain)
{
    const TemporaryFolder home;
    LocationTesting::LocationGame::Options options;
    options.dataHome = home.path();
    {
        // The test game leaves the intro the new game opens with: open it again.
        LocationTesting::LocationGame first(options);
        first.process(GameEvents::StartCutscene("/cutscenes/intro.xml"));
        ASSERT_TRUE(first.stepUntil([&] { return Harness::active<FsmStates::CutsceneOpened>(first.harness()); }));
        first.step(5);
        EXPECT_EQ(first.model().getCutscene().getName(), "/cutscenes/intro.xml");
    }
    CutsceneProbe::noted().clear();
    options.resume = true;
    LocationTesting::LocationGame second(options);
    ASSERT_TRUE(second.stepUntil([&] { return Harness::active<FsmStates::CutsceneOpened>(second.harness()); }));
    const FsmStates::CutsceneOpened& intro = *Harness::active<FsmStates::CutsceneOpened>(second.harness());
    EXPECT_EQ(intro.getTexts().size(), 4u);
    EXPECT_EQ(intro.getCurrentIndex(), 0u) << "from its start";
    // The menu's closing shows the HUD first; the cutscene's own opening comes after.
    const std::vector<std::string>& noted = CutsceneProbe::noted();
    const auto opening =
        std::find_if(noted.begin(), noted.end(), [](const std::string& e) { return e.starts_with("Open"); });
    ASSERT_NE(opening, noted.end()) << testing::PrintToString(noted);
    EXPECT_EQ(*opening, "Open") << "not OpenSaving";
    EXPECT_EQ(Harness::errors(second.harness()), "");
}
}

namespace CutsceneTesting::Drawing
{
// A game saved during a cutscene whose file broke since: the cutscene closes
// as it opens and the game plays on.
TEST(CutsceneSave, AGameSavedDuringACutsceneWhoseFileBrokeGoesOn)
{
    const TemporaryFolder home;
    const LocationTesting::DataCopy data;
    data.write("cutscenes/story.xml",
               R"(<cutscene><gui_layout src="intro/intro.gui"/><subtitles/><scripted/></cutscene>)");
    LocationTesting::LocationGame::Options options;
    options.dataHome = home.path();
    options.dataFolder = data.folder();
    {
        LocationTesting::LocationGame first(options);
        first.process(GameEvents::StartCutscene("/cutscenes/story.xml"));
        ASSERT_TRUE(Harness::active<FsmStates::CutsceneOpened>(first.harness()));
    }
    data.write("cutscenes/story.xml", "<cutscene>");
    options.resume = true;
    LocationTesting::LocationGame second(options);
    second.step(3);
    EXPECT_EQ(Harness::active<FsmStates::CutsceneOpened>(second.harness()), nullptr);
    EXPECT_FALSE(second.model().getCutscene().getName());
    EXPECT_NE(second.location(), nullptr);
    EXPECT_TRUE(second.harness().log().contains("could not parse file \"/cutscenes/story.xml\""));
}
}
