// Velto's call as the player meets it: after the intro, drawn half typed and
// read back from the window, and a saved call whose pieces are gone.
#include "game/src/spec/hud/tests/velto_play.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/gui/label_ex.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "game/src/gamecore/reversible_animation.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <cstdint>
#include <cstdlib>

namespace
{
using namespace FsmStates::HudStates;
using LocationPlay::frame;
using VeltoPlay::active;

// Skipped, the intro's end runs the story's first scripts, Velto's welcome among them.
void startStory(GameHarness& game)
{
    // A failed assertion leaves only this helper, not the test that called it. The caller
    // therefore checks HasFatalFailure before going on.
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    // The finish event is posted only once the cutscene is open and can take it.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game, [&] { return active<FsmStates::CutsceneOpened>(game) != nullptr; }, 600));
    Harness::post(game, CutsceneEvents::FinishCutscene(true));
}

// The effects the root's player starts while the condition is awaited.
std::vector<std::string> playedUntil(GameHarness& game, const std::function<bool()>& condition)
{
    const std::vector<int> held = game.root().getSfxIds();
    // Relies on the ids growing and the list being in order, so the last one held is the newest.
    // With 3 and 7 held, 8 counts as new and 7 does not; with none held, -1 lets id 0 count as
    // well.
    const int newest = held.empty() ? -1 : held.back();
    std::vector<std::string> names;
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(LocationPlay::stepUntil(
        game,
        [&] {
            // Collected before the condition is tested, so an effect that starts in the very frame
            // that ends the wait is still noted. The list holds ids as text for now, and the
            // search keeps each one from being added twice.
            for (const int id : game.root().getSfxIds())
                if (id > newest && std::find(names.begin(), names.end(), std::to_string(id)) == names.end())
                    names.push_back(std::to_string(id));
            return condition();
        },
        600));
    // Turns the ids into names only after the wait. An id the root can no longer name becomes
    // "(ended)", so a sound is recognised only if it is still known at this point.
    for (std::string& id : names)
        id = game.root().getSfxName(std::stoi(id)).value_or("(ended)");
    return names;
}

bool callSounded(const std::vector<std::string>& played)
{
    return std::find(played.begin(), played.end(), FsmStates::Root::veltophoneCallSound) != played.end();
}

TEST(VeltoCallTest, TheWelcomeCallsAfterTheIntroAndAContinuedGameShowsItAtOnceUntilTwoClicksEndIt)
{
    // Declared outside the inner block so that the folder outlives the first game and the second
    // one can resume from it.
    const TemporaryFolder dataHome;
    {
        GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
        startStory(game);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // The condition tests the panel's state alone, so the wait ends while the panel is still
        // sliding and the progress check below can see it.
        const std::vector<std::string> played =
            playedUntil(game, [&] { return active<VeltoSpeechOpen>(game) != nullptr; });
        EXPECT_TRUE(callSounded(played));
        EXPECT_GT(VeltoPlay::speech(game).getHider()->getProgress(), 0.0f) << "it slides in";
        ASSERT_TRUE(VeltoPlay::stepUntilShown(game));
        game.step(frame);
        EXPECT_TRUE(VeltoPlay::text(game).isFadingIn());
        EXPECT_TRUE(VeltoPlay::voicePlays(game));
        EXPECT_EQ(VeltoPlay::text(game).getText(), VeltoPlay::stringOf("velto/welcome"));
        // The welcome has not been clicked away when the game quits, which is why the resumed game
        // has a message to show.
        game.pushQuit();
        game.step(frame, 3);
        ASSERT_TRUE(game.quitRequested());
        EXPECT_EQ(LocationPlay::errors(game), "");
    }
    // Built only after the first harness has been destroyed at the end of the block, so the two
    // games never run side by side.
    GameHarness game(GameHarness::Options{.dataHome = dataHome.path()});
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_resume_game");
    // The open state is tested first because speech() and text() dereference the active panel.
    const std::vector<std::string> played = playedUntil(game, [&] {
        return active<VeltoSpeechOpen>(game) && VeltoPlay::speech(game).isHiderReady() &&
               !VeltoPlay::text(game).getText().empty();
    });
    EXPECT_FALSE(callSounded(played)) << "the location shows the panels itself";
    EXPECT_TRUE(VeltoPlay::speech(game).isFullyShown()) << "at once";
    EXPECT_TRUE(LocationPlay::stepUntil(
        game, [&] { return VeltoPlay::voicePlays(game); }, 3));
    EXPECT_FALSE(VeltoPlay::text(game).isCharacterwiseFadePaused());

    // The first click completes the text and the second leaves the message. It was the only one
    // queued, so the queue is empty afterwards.
    VeltoPlay::clickPanel(game);
    EXPECT_FALSE(VeltoPlay::text(game).isFading());
    VeltoPlay::clickPanel(game);
    EXPECT_TRUE(VeltoPlay::model(game).getVeltoMessages().empty());
    // Both states can be closed while the panel is still sliding out, so the wait also covers the
    // hider.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game,
        [&] {
            return active<VeltoSpeechClosed>(game) && active<VeltoEmotionClosed>(game) &&
                   !VeltoPlay::speech(game).isHiding();
        },
        20));
    EXPECT_EQ(LocationPlay::errors(game), "");
}

// Leaves the error check to each test instead of TearDown, because one of them provokes errors on
// purpose.
class VeltoShownTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        VeltoPlay::closeBoth(game());
        // Keeps a voice that ends from moving the queue on; only clicks do that in these tests.
        game().root().setTextAutoAdvanceEnabled(false);
        game().log().clear();
    }

    void TearDown() override
    {
        VeltoPlay::closeBoth(game());
        game().root().setTextAutoAdvanceEnabled(true);
    }
};

// Compares the three low bytes one by one and ignores the top one. With the default tolerance a
// red of 0xef, 239, accepts 215 but not 214. The casts to int keep a negative difference from
// wrapping round.
bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 24)
{
    for (const int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

// The text's colour in tools/make-hud.
constexpr std::uint32_t TextColour = 0xefe6d2;

// Counts pixels close to the text colour from row top up to but not including bottom, so
// neighbouring bands such as 704 to 729 and 729 to 754 share no row.
int textPixels(const GameHarness::Frame& shot, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 176; x < 748; ++x)
            count += near(shot.pixel(x, y), TextColour);
    return count;
}

TEST_F(VeltoShownTest, TheHudDrawsVeltosFaceAndHisFirstLineTypedWhileTheSecondIsStillToCome)
{
    VeltoPlay::model(game()).getVeltoMessages().push_back(VeltoPlay::message("velto/welcome"));
    ASSERT_TRUE(VeltoPlay::stepUntilShown(game()));
    const SceneTextEx& text = VeltoPlay::text(game());
    const std::wstring& words = text.getText();
    const std::size_t firstLine = words.find(L'\n');
    ASSERT_NE(firstLine, std::wstring::npos);
    // Spaces are characters too; the line break is not.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return text.getCharacterAlphas()[firstLine - 1] == 1.0f; }, 40));
    // The alphas skip the line break, so with the break at 10, index 9 ends the first line, 10
    // starts the second and 12 is its third character. Testing the third leaves room for the
    // second line's first characters to begin.
    ASSERT_EQ(text.getCharacterAlphas()[firstLine + 2], 0.0f) << "the second line not begun";

    const GameHarness::Frame shot = game().captureFrame(frame);
    // His face, flickering a little, over the yard's green: warm, red above green and blue.
    const std::uint32_t face = shot.pixel(240, 640);
    const int red = int((face >> 16) & 0xff);
    EXPECT_GT(red, int((face >> 8) & 0xff)) << std::hex << face;
    EXPECT_GT(red, int(face & 0xff) + 40) << std::hex << face;
    const int firstRow = textPixels(shot, 704, 729);
    const int secondRow = textPixels(shot, 729, 754);
    EXPECT_GT(firstRow, 400) << "the first line typed";
    // A tenth rather than zero, so a few pixels that happen to match the text colour do not fail
    // the test.
    EXPECT_LT(secondRow, firstRow / 10) << "the second still to come";
    EXPECT_EQ(LocationPlay::errors(game()), "");
}

TEST_F(VeltoShownTest, ASavedCallWhoseFaceTextAndVoiceAreGoneShowsTheFallbacksAndGoesOnByClicks)
{
    // Filled in by hand, because message() always sets the cheerful face.
    Gamecore::VeltoMessage gone;
    gone.emotion = "/hud/common/anims/veltophone/emotions/gone";
    gone.textId = CrcString("velto/gone");
    gone.sound = "/sound/voices/velto/gone.ogg";
    VeltoPlay::model(game()).getVeltoMessages().push_back(gone);
    ASSERT_TRUE(VeltoPlay::stepUntilShown(game()));
    game().step(frame);
    // Both sides go through the string table, so the panel must show whatever the table answers
    // for an id it lacks.
    EXPECT_EQ(VeltoPlay::text(game()).getText(), VeltoPlay::stringOf("velto/gone"));
    VeltoPlay::clickPanel(game());
    VeltoPlay::clickPanel(game());
    EXPECT_TRUE(VeltoPlay::model(game()).getVeltoMessages().empty());
    const std::string errors = LocationPlay::errors(game());
    EXPECT_NE(errors.find("velto/gone"), std::string::npos) << errors;
    EXPECT_NE(errors.find("emotions/gone"), std::string::npos) << errors;
    // The missing pieces must be reported as errors without setting off a debug check.
    EXPECT_EQ(game().log().count("debug check"), 0u) << errors;
    // The errors were expected, so they are not left in the log.
    game().log().clear();
}
}
