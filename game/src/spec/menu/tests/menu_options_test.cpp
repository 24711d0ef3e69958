// The options screen on the sample game: each control showing and applying
// its setting, the refusals, the test sounds, Escape held as the pause menu
// opens, the ways back and the settings kept in the profile.
#include "game/src/spec/menu/tests/options_screen.h"

#include "game/src/fsm/loading.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/menu/menu_closed.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"

#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/slider.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace
{
using namespace OptionsScreen;
using FsmStates::MenuStates::ActiveStates::LoadingWait;
using FsmStates::MenuStates::ActiveStates::Main;

// Asks the renderer itself: no fullscreen window means windowed. The tests compare this with the
// box, so a box that changes while the mode stays as it was is caught.
bool isWindowed()
{
    return RenderSystem::instance()->getFullscreenWindow() == nullptr;
}

// Builds the whole string that shownSystemDialog gives for a message box, prefix included. A
// dialog that asks a question comes back with "confirmation: " instead, so comparing the full
// string checks the kind of dialog as well as its text.
std::string messageOf(const char* textId)
{
    return std::string("message: ") + StringBase::instance()->getString(CrcString(textId));
}

// Points of a grid over where a chapter's loading card shows its picture
// (272, 180 to 752, 500) that are not dark.
int litPointsOfTheChapterCard(const GameHarness::Frame& picture)
{
    // The grid starts 10 pixels inside the picture's left and top edges and goes in steps of 20:
    // 24 columns (282 to 742) by 16 rows (190 to 490), so the result lies between 0 and 384.
    int lit = 0;
    for (uint32_t y = 190; y < 500; y += 20)
        for (uint32_t x = 282; x < 752; x += 20)
        {
            const uint32_t argb = picture.pixel(x, y);
            // One channel above 0x30 is enough, and the top byte, alpha, is left out. 0xFF303030
            // still counts as dark, while 0xFF003100 counts as lit through its green.
            if (((argb >> 16) & 0xFF) > 0x30 || ((argb >> 8) & 0xFF) > 0x30 || (argb & 0xFF) > 0x30)
                ++lit;
        }
    return lit;
}

// Over the main menu, with windowed mode allowed.
class OptionsInMainMenuTest : public ::testing::Test
{
protected:
    // One game serves the whole suite, so whatever a test changes is still there for the next one.
    // That is why the tests below put volumes and window modes back before they end.
    static void SetUpTestSuite()
    {
        game_ = std::make_unique<GameHarness>(GameHarness::Options{.words = {"/dev"}});
        ASSERT_TRUE(Harness::reachMainMenu(*game_));
    }
    static void TearDownTestSuite() { game_.reset(); }

    // Relies on the test before having ended in the main menu. The log is cleared before the
    // screen opens, so the error check in TearDown covers the opening too, but nothing an earlier
    // test logged.
    void SetUp() override
    {
        ASSERT_NE(Harness::active<Main>(game()), nullptr);
        game().log().clear();
        options_ = openFromMainMenu(game());
        ASSERT_NE(options_, nullptr);
    }
    void TearDown() override
    {
        // Some tests leave the screen themselves; the way back is taken just when the options are
        // still open. Either way the next SetUp finds the main menu.
        if (Harness::active<Options>(game()))
            leaveToMain(game());
        EXPECT_EQ(Harness::errors(game()), "");
    }

    static GameHarness& game() { return *game_; }
    Options& options() const { return *options_; }

    // Static because GoogleTest makes a new fixture object for every test, while the game has to
    // last through all of them.
    static inline std::unique_ptr<GameHarness> game_;
    // Not owned. SetUp fetches it afresh for each test, since the screen is left and opened again
    // in between.
    Options* options_ = nullptr;
};

TEST_F(OptionsInMainMenuTest, EachCheckBoxShowsItsSettingAndAClickAppliesIt)
{
    FsmStates::RootBase& root = game().root();
    RenderWnd& window = root.getRenderWnd();
    // Pairs a box with a function that reads its setting where it takes effect, so box and setting
    // are compared from two sources. The cursor row is negated: the box stands for the custom
    // cursor, the window reports the system one.
    const struct
    {
        const char* id;
        std::function<bool()> setting;
    } cases[] = {
        {"windowed", [] { return isWindowed(); }},
        {"keep_aspect_ratio", [&] { return window.isKeepAspectRatio(); }},
        {"custom_cursor", [&] { return !window.isSystemCursor(); }},
        {"auto_advance_text", [&] { return root.isTextAutoAdvanceEnabled(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        Gui::CheckBox* box = find<Gui::CheckBox>(options(), c.id);
        ASSERT_NE(box, nullptr);
        const bool before = c.setting();
        EXPECT_EQ(box->isChecked(), before);
        // Clicks twice, away from the starting state and back. A box that starts checked has to
        // become false, then true, which tests both directions and leaves the setting as it was
        // found.
        for (const bool wanted : {!before, before})
        {
            Harness::click(game(), *box);
            EXPECT_EQ(box->isChecked(), wanted) << "right after the click";
            game().step(Harness::frame);
            EXPECT_EQ(c.setting(), wanted);
            EXPECT_EQ(box->isChecked(), wanted);
        }
    }
}

// The window mode switches as the frame's drawing begins: the box must not
// show the old mode for the frame in between.
TEST_F(OptionsInMainMenuTest, TheWindowedBoxHoldsItsNewStateWhileTheSwitchIsUnderWay)
{
    Gui::CheckBox* box = find<Gui::CheckBox>(options(), "windowed");
    ASSERT_NE(box, nullptr);
    const bool before = isWindowed();
    Harness::click(game(), *box);
    // The check comes before the step, so frame 0 looks at the box straight after the click, with
    // the switch still to come, and the later rounds look at it after one and two frames.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(box->isChecked(), !before) << "frame " << frame;
        game().step(Harness::frame);
    }
    EXPECT_EQ(isWindowed(), !before);
    // A second click puts the mode back for the tests that share this game.
    Harness::click(game(), *box);
    game().step(Harness::frame);
    EXPECT_EQ(isWindowed(), before);
}

TEST_F(OptionsInMainMenuTest, AWindowModeChangedElsewhereShowsOnItsBoxWithinAFrame)
{
    Gui::CheckBox* box = find<Gui::CheckBox>(options(), "windowed");
    ASSERT_NE(box, nullptr);
    // Both values are worked out before the loop starts, so the second isWindowed() still gives
    // the starting mode. Starting windowed, the list is {false, true}: the first round changes the
    // mode and the second restores it.
    for (const bool windowed : {!isWindowed(), isWindowed()})
    {
        game().root().setWindowedMode(windowed);
        game().step(Harness::frame);
        EXPECT_EQ(isWindowed(), windowed);
        EXPECT_EQ(box->isChecked(), windowed);
    }
}

TEST_F(OptionsInMainMenuTest, EachSliderShowsItsThreadsVolumeAndADragSetsIt)
{
    FsmStates::RootBase& root = game().root();
    const struct
    {
        const char* id;
        SoundThread& thread;
    } cases[] = {
        {"sfx_volume", root.getSoundFxThread()},
        {"env_volume", root.getSoundEnvThread()},
        {"music_volume", root.getMusicThread()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        Gui::Slider* slider = find<Gui::Slider>(options(), c.id);
        ASSERT_NE(slider, nullptr);
        const float before = c.thread.getVolume();
        EXPECT_FLOAT_EQ(slider->getValue(), before);
        // Covers a middle value and both ends, then drags back to about where the volume stood,
        // for the tests that follow.
        for (const float wanted : {0.25f, 1.0f, 0.0f, before})
        {
            dragSlider(game(), *slider, wanted);
            // The drag may land slightly off the wanted value, hence the tolerance. The thread is
            // then held to the value the slider really took, where no such slack is allowed.
            EXPECT_NEAR(slider->getValue(), wanted, 0.01f);
            EXPECT_FLOAT_EQ(c.thread.getVolume(), slider->getValue());
        }
    }
}

TEST_F(OptionsInMainMenuTest, TheEffectsTestPlaysAsThePointerComesUnlessTheEffectsAreSilent)
{
    FsmStates::RootBase& root = game().root();
    Gui::Slider* slider = find<Gui::Slider>(options(), "sfx_volume");
    ASSERT_NE(slider, nullptr);
    const float volume = root.getSoundFxThread().getVolume();
    // The first half of the test needs audible effects; at volume zero it would fail for the wrong
    // reason.
    ASSERT_GT(volume, 0.0f);
    // Moves the pointer off first, so that the hover is a real entry. The last id before it is the
    // mark, and later ids with the test sound's name are counted: with 7 as the last id, counting
    // starts at 8. With an empty list the mark is -1, so that id 0 would count too.
    const auto playedOnEnter = [&] {
        moveAway(game());
        const int before = root.getSfxIds().empty() ? -1 : root.getSfxIds().back();
        hover(game(), *slider);
        int played = 0;
        for (const int id : root.getSfxIds())
            if (id > before && root.getSfxName(id) == Options::testSfx)
                ++played;
        return played;
    };
    EXPECT_EQ(playedOnEnter(), 1);
    root.getSoundFxThread().setVolume(0.0f);
    EXPECT_EQ(playedOnEnter(), 0);
    root.getSoundFxThread().setVolume(volume);
}

TEST_F(OptionsInMainMenuTest, TheEnvironmentTestLoopsWhileThePointerIsOnItsSliderOrDragsIt)
{
    SoundThread& thread = game().root().getSoundEnvThread();
    Gui::Slider* slider = find<Gui::Slider>(options(), "env_volume");
    ASSERT_NE(slider, nullptr);
    moveAway(game());
    EXPECT_FALSE(options().getEnvTestSound());

    hover(game(), *slider);
    // Keeps its own copy of the handle, because the screen's getter turns empty once the pointer
    // leaves, while the sound itself still has to be followed to its end.
    const SoundStreamHandle first = options().getEnvTestSound();
    ASSERT_TRUE(first);
    EXPECT_TRUE(thread.hasSound(first));
    moveAway(game());
    EXPECT_FALSE(options().getEnvTestSound());
    EXPECT_TRUE(soundEnds(game(), thread, first)) << "it fades out";

    // Held, the knob keeps it playing off the slider until it is let go.
    const Harness::LayoutPoint knob = Harness::middleOf(*slider);
    game().pushMouseMove(knob.x, knob.y);
    game().step(Harness::frame);
    game().pushButton(true, SDL_BUTTON_LEFT, knob.x, knob.y);
    game().step(Harness::frame);
    // Goes 120 below the knob with the left button reported as held. Without the button mask the
    // move would not describe a drag.
    game().pushMouseMove(knob.x, knob.y + 120, SDL_BUTTON_LMASK);
    game().step(Harness::frame);
    const SoundStreamHandle dragged = options().getEnvTestSound();
    ASSERT_TRUE(dragged);
    // A different handle shows that coming back started a new sound and did not pick up the one
    // that faded out.
    EXPECT_NE(dragged, first);
    game().pushButton(false, SDL_BUTTON_LEFT, knob.x, knob.y + 120);
    game().step(Harness::frame);
    EXPECT_FALSE(options().getEnvTestSound());

    // Leaving the screen cuts it short.
    moveAway(game());
    hover(game(), *slider);
    const SoundStreamHandle last = options().getEnvTestSound();
    ASSERT_TRUE(last);
    // From here on the test asks the thread about its copied handle and leaves the closed screen
    // alone. TearDown finds no options screen and skips the way back.
    leaveToMain(game());
    EXPECT_TRUE(soundEnds(game(), thread, last));
}

// The empty dialog text is the point: unlike leaving a game in progress, going back from here asks
// for no confirmation.
TEST_F(OptionsInMainMenuTest, BackLeadsToTheMainMenuAtOnce)
{
    leaveToMain(game());
    EXPECT_NE(Harness::active<Main>(game()), nullptr);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game()), "");
}

TEST(OptionsWhereWindowsDoNotFit, WindowedModeIsRefusedWithItsMessage)
{
    // Started without the "/dev" word that the fixture above passes. The assertion on
    // isWindowedModeAllowed makes sure the refusal is really what gets tested.
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    ASSERT_FALSE(game.root().isWindowedModeAllowed());
    Options* options = openFromMainMenu(game);
    ASSERT_NE(options, nullptr);
    Gui::CheckBox* box = find<Gui::CheckBox>(*options, "windowed");
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());

    Harness::click(game, *box);
    EXPECT_FALSE(box->isChecked());
    game.step(Harness::frame);
    EXPECT_FALSE(isWindowed());
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/menu/options/msg_no_windowed_mode"));
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(Harness::errors(game), "");
}

// Over a game in progress, opened by Escape as the player opens it.
class PauseMenuTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Harness::active<FsmStates::MenuStates::Closed>(game()), nullptr);
        // The suite starts as the opening cutscene hands play back: Escape is
        // pressed once the HUD would take it, as a player sees it come back.
        ASSERT_TRUE(LocationPlay::stepUntilEscapeReachesHud(game()));
    }
    // Resumes the game if a test left the pause menu open, then insists on the closed menu, which
    // the next SetUp requires.
    void TearDown() override
    {
        if (Harness::active<Options>(game()))
            Harness::click(game(), *find<Gui::Widget>(*Harness::active<Options>(game()), "button_resume_game"));
        EXPECT_NE(Harness::active<FsmStates::MenuStates::Closed>(game()), nullptr);
        EXPECT_EQ(Harness::errors(game()), "");
    }
};

TEST_F(PauseMenuTest, EscapeHeldAsTheMenuOpensReachesNothingUntilLetGo)
{
    game().pushKey(true, SDL_SCANCODE_ESCAPE);
    game().step(Harness::frame);
    Options* options = Harness::active<Options>(game());
    ASSERT_NE(options, nullptr) << "Escape opens the pause menu; " << LocationPlay::escapeBlockedBy(game());
    EXPECT_TRUE(options->isEscapeHeld());
    EXPECT_TRUE(Harness::gameState(game()).isPauseMenuActive());
    // The key repeats while held: the resume button's shortcut must not take it.
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        game().pushKey(true, SDL_SCANCODE_ESCAPE);
        game().step(Harness::frame);
        // Compares the pointer, not just the state: this very screen has to stay open through the
        // repeats.
        ASSERT_EQ(Harness::active<Options>(game()), options);
    }
    // The release comes in with the frame's input, after its update.
    game().pushKey(false, SDL_SCANCODE_ESCAPE);
    // Two frames are needed: the first takes in the release after its update has run, and the
    // second is the first update that can see the key up.
    game().step(Harness::frame, 2);
    EXPECT_FALSE(options->isEscapeHeld());
    ASSERT_EQ(Harness::active<Options>(game()), options);

    game().pushKey(true, SDL_SCANCODE_ESCAPE);
    game().step(Harness::frame);
    EXPECT_EQ(Harness::active<Options>(game()), nullptr) << "a fresh press resumes the game";
    game().pushKey(false, SDL_SCANCODE_ESCAPE);
    game().step(Harness::frame);
    EXPECT_NE(Harness::active<FsmStates::MenuStates::Closed>(game()), nullptr)
        << "the HUD swallowed the press that closed the menu";
}

TEST_F(PauseMenuTest, RefusingToLeaveForTheMainMenuKeepsTheGameGoing)
{
    Options* options = openByEscape(game());
    ASSERT_NE(options, nullptr);
    Harness::click(game(), *find<Gui::Widget>(*options, "button_goto_main_menu"));
    game().step(Harness::frame);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game()),
              "confirmation: " + StringBase::instance()->getString(CrcString("ui/confirmations/exit_to_main_menu")));
    DialogSteps::answerSystemDialog(game(), "button_no");
    game().step(Harness::frame);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game()), "");
    // The same screen must still be there after the refusal. TearDown then closes it with the
    // resume button.
    EXPECT_EQ(Harness::active<Options>(game()), options);
    EXPECT_FALSE(Harness::gameState(game()).isMainMenuGameLoaded());
}

// Last in its suite: the game it leaves is the main-menu game.
TEST_F(PauseMenuTest, ConfirmedLeavingEndsTheGameAndWaitsForTheMainMenuGame)
{
    Options* options = openByEscape(game());
    ASSERT_NE(options, nullptr);
    Harness::click(game(), *find<Gui::Widget>(*options, "button_goto_main_menu"));
    game().step(Harness::frame);
    DialogSteps::answerSystemDialog(game(), "button_yes");
    game().step(Harness::frame);
    EXPECT_EQ(Harness::active<Options>(game()), nullptr);
    // Either state is right, since the wait may already be over after this one frame.
    EXPECT_TRUE(Harness::active<LoadingWait>(game()) || Harness::active<Main>(game()));
    // The way to the main menu passes no chapter: its loading shows no card.
    ASSERT_TRUE(Harness::stepUntil(game(), [&] { return Harness::active<FsmStates::Loading>(game()) != nullptr; }));
    EXPECT_EQ(litPointsOfTheChapterCard(game().captureFrame(Harness::frame)), 0);
    ASSERT_TRUE(Harness::stepUntil(game(), [&] { return Harness::active<Main>(game()) != nullptr; }));
    EXPECT_TRUE(Harness::gameState(game()).isMainMenuGameLoaded());
    EXPECT_EQ(Harness::errors(game()), "");
    // Back to where the suite's tests start: the game left was saved, and
    // over a saved game the main menu offers to continue it.
    Harness::clickMenuButton(game(), "button_resume_game");
    ASSERT_TRUE(Harness::stepUntil(
        game(),
        [&] {
            // The closed menu alone would not prove the return: the main-menu game must also be
            // gone and loading finished.
            return Harness::active<FsmStates::MenuStates::Closed>(game()) &&
                   !Harness::gameState(game()).isMainMenuGameLoaded() && !Harness::gameState(game()).isLoading();
        },
        400));
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game()));
}

// Volumes no slider can stand for, as a damaged or hand-edited record holds
// them: the screen opens on them clamped, each slider on its line.
TEST(OptionsWithADamagedRecord, TheSlidersShowTheVolumesClampedAndStayOnTheirLines)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    FsmStates::RootBase& root = game.root();
    {
        const SerializeArchivePtr arc = root.getSerializer().getSaveArchive("settings", 3);
        // NaN lies on neither side of a range, so it has no nearest bound. The cases below expect
        // the configured default for it, while 1e30 becomes 1 and minus infinity becomes 0.
        float effects = std::numeric_limits<float>::quiet_NaN();
        float environment = 1e30f;
        float music = -std::numeric_limits<float>::infinity();
        bool windowed = false;
        // The seven values are written by position, without names, so their order in the chain
        // below matters. This one repeats the present setting.
        bool keepAspectRatio = root.getRenderWnd().isKeepAspectRatio();
        bool customCursor = true;
        bool autoAdvance = true;
        *arc % effects % environment % music % windowed % keepAspectRatio % customCursor % autoAdvance;
    }
    root.loadSettings();
    Options* options = openFromMainMenu(game);
    ASSERT_NE(options, nullptr);
    game.step(Harness::frame);
    const struct
    {
        const char* id;
        SoundThread& thread;
        float volume;
    } cases[] = {
        {"sfx_volume", root.getSoundFxThread(), game.root().getConfig().sfxDefaultVolume_},
        {"env_volume", root.getSoundEnvThread(), 1.0f},
        {"music_volume", root.getMusicThread(), 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const Gui::Slider* slider = find<Gui::Slider>(*options, c.id);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(c.thread.getVolume(), c.volume);
        EXPECT_EQ(slider->getValue(), c.volume);
        // The point on the slider's line for this volume: 0 gives the start, 1 the end. With x
        // running from 100 to 300, a volume of 0.25 would give 150. The cast to int below drops
        // any fraction.
        const Vector2 point = slider->getStart() * (1.0f - c.volume) + slider->getEnd() * c.volume;
        EXPECT_EQ(slider->getX(), int(point.x));
        EXPECT_EQ(slider->getY(), int(point.y));
    }
    leaveToMain(game);
    EXPECT_EQ(Harness::errors(game), "");
}

TEST(OptionsAcrossRuns, TheSettingsChangedAreKeptInTheProfileForTheNextRun)
{
    TemporaryFolder dataHome;
    // Both runs get the same data folder, which is how the second finds what the first stored. The
    // folder object is declared first and so outlives both games.
    const GameHarness::Options start{.words = {"/dev"}, .dataHome = dataHome.path()};
    bool keepAspect = false;
    float music = 0.0f;
    {
        // The block destroys the first game before the second starts, so the values can reach the
        // second run through the stored profile alone.
        GameHarness game(start);
        ASSERT_TRUE(Harness::reachMainMenu(game));
        Options* options = openFromMainMenu(game);
        ASSERT_NE(options, nullptr);
        Harness::click(game, *find<Gui::CheckBox>(*options, "keep_aspect_ratio"));
        keepAspect = game.root().getRenderWnd().isKeepAspectRatio();
        dragSlider(game, *find<Gui::Slider>(*options, "music_volume"), 0.3f);
        music = game.root().getMusicThread().getVolume();
        // Proves that the drag took effect. Without it, a volume that stayed at its default would
        // match in the second run and hide a setting that was not saved.
        ASSERT_NEAR(music, 0.3f, 0.01f);
        leaveToMain(game);
        EXPECT_EQ(Harness::errors(game), "");
    }
    GameHarness game(start);
    ASSERT_TRUE(Harness::reachMainMenu(game));
    EXPECT_EQ(game.root().getRenderWnd().isKeepAspectRatio(), keepAspect);
    EXPECT_FLOAT_EQ(game.root().getMusicThread().getVolume(), music);
    Options* options = openFromMainMenu(game);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(find<Gui::CheckBox>(*options, "keep_aspect_ratio")->isChecked(), keepAspect);
    EXPECT_FLOAT_EQ(find<Gui::Slider>(*options, "music_volume")->getValue(), music);
}
}
