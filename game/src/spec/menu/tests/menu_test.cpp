// The menu region through the running game: which screen each opening
// request, the loading wait and closing lead to, with the opening and closing
// sounds, and the menu music following the count of its holders.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/loading.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu.h"
#include "game/src/spec/menu/menu_closed.h"
#include "game/src/spec/menu/menu_create_profile.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_open_wait.h"
#include "game/src/spec/menu/menu_options.h"
#include "game/src/spec/menu/tests/menu_test_support.h"
#include "game/testing/background_loading.h"
#include "game/testing/harness_steps.h"

#include "game/src/snd/music_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace FsmStates::MenuStates;
using namespace FsmStates::MenuStates::ActiveStates;
using FsmStates::Loading;
using FsmStates::Location;
using Harness::active;
using Harness::frame;
using Harness::gameState;
using Harness::post;
using Harness::stepUntil;
using MenuTesting::menuSoundsOver;

template <class S>
std::function<bool(const GameHarness&)> showing()
{
    return [](const GameHarness& game) { return active<S>(game) != nullptr; };
}

// A new game's first location, out of its opening cutscene, the menu closed.
void startPlaying(GameHarness& game)
{
    ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Location>(game) != nullptr; }, 400));
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game));
    ASSERT_NE(active<Closed>(game), nullptr);
}

// The window reports its focus to the root at once, on the frame chosen.
void setWindowActive(GameHarness& game, bool on)
{
    game.root().onActiveChanged(game.window(), on);
}

// The game in progress reloaded from its folder: the loading screen shows for
// a few seconds, the menu stays closed.
void reloadGame(GameHarness& game)
{
    gameState(game).resetGame(game.root().getConfig().gameRootPath_, true);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Loading>(game) != nullptr; }, 20));
}

// An auto-pause while the game loads waits for the loading screen's end.
// While the window is away no time passes, so the focus goes once the
// loading screen has shown long enough: its last frame runs without time.
void pauseAtTheEndOfLoading(GameHarness& game)
{
    reloadGame(game);
    ASSERT_TRUE(stepUntil(game, [&] {
        const Loading* loading = active<Loading>(game);
        return !loading || loading->getRemainingTime() < 0.0f;
    }));
    ASSERT_NE(active<Loading>(game), nullptr);
    setWindowActive(game, false);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<OpenWait>(game) != nullptr; }, 1));
}

void pauseDuringLoading(GameHarness& game)
{
    reloadGame(game);
    setWindowActive(game, false);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<OpenWait>(game) != nullptr; }, 2));
    ASSERT_TRUE(gameState(game).isLoading());
}

// Back in play with the menu closed, for the next case.
void backToPlay(GameHarness& game)
{
    if (!game.root().isActive())
        setWindowActive(game, true);
    if (active<Active>(game))
        post(game, Events::Close(false));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Closed>(game) && active<Location>(game) && !gameState(game).isLoading(); }, 400));
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game));
}

enum class Start
{
    NoProfile,
    AProfile,
    InPlay,
};

struct TransitionCase
{
    const char* name;
    Start start;
    std::function<void(GameHarness&)> act;
    std::function<bool(const GameHarness&)> reached;
    std::vector<std::string> sounds;
};

TEST(MenuTransitions, EachRequestLeadsToItsScreen)
{
    const TransitionCase cases[] = {
        {"a first start: the profile creation", Start::NoProfile, [](GameHarness&) {}, showing<CreateProfile>(), {}},
        {"a start with profiles: the main menu", Start::AProfile, [](GameHarness&) {}, showing<Main>(), {}},
        {"the main menu's new game closes the menu",
         Start::AProfile,
         [](GameHarness& game) {
             ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
             post(game, Main::EventStartNewGame());
         },
         showing<Closed>(),
         {"sfx_show_must_go_on"}},
        {"OpenMain",
         Start::InPlay,
         [](GameHarness& game) { post(game, Events::OpenMain(false)); },
         showing<Main>(),
         {}},
        {"OpenMain waiting for loading",
         Start::InPlay,
         [](GameHarness& game) { post(game, Events::OpenMain(true)); },
         showing<LoadingWait>(),
         {}},
        {"OpenOptions",
         Start::InPlay,
         [](GameHarness& game) { post(game, Events::OpenOptions()); },
         showing<Options>(),
         {"sfx_menu_open"}},
        {"OpenCredits",
         Start::InPlay,
         [](GameHarness& game) { post(game, Events::OpenCredits()); },
         showing<Credits>(),
         {}},
        {"the pause menu closes",
         Start::InPlay,
         [](GameHarness& game) {
             post(game, Events::OpenOptions());
             ASSERT_TRUE(stepUntil(
                 game, [&] { return active<Options>(game) != nullptr; }, 5));
             post(game, Events::Close(false));
         },
         showing<Closed>(),
         {"sfx_menu_close"}},
        {"an auto-pause during loading opens once loaded",
         Start::InPlay,
         pauseAtTheEndOfLoading,
         [](const GameHarness& game) { return active<Options>(game) && !gameState(game).isLoading(); },
         {"sfx_menu_open"}},
        {"an auto-pause during loading with the window back meanwhile",
         Start::InPlay,
         [](GameHarness& game) {
             pauseDuringLoading(game);
             setWindowActive(game, true);
         },
         [](const GameHarness& game) { return active<Closed>(game) && !gameState(game).isLoading(); },
         {}},
    };

    TemporaryFolder playHome;
    MenuTesting::writeProfiles(playHome.path(), {{"Ada"}});
    std::unique_ptr<GameHarness> playing;
    for (const TransitionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder home;
        std::unique_ptr<GameHarness> own;
        GameHarness* game = nullptr;
        if (c.start == Start::InPlay)
        {
            if (!playing)
            {
                playing = std::make_unique<GameHarness>(MenuTesting::on(playHome));
                startPlaying(*playing);
                ASSERT_FALSE(testing::Test::HasFatalFailure());
            }
            game = playing.get();
        }
        else
        {
            if (c.start == Start::AProfile)
                MenuTesting::writeProfiles(home.path(), {{"Ada"}});
            own = std::make_unique<GameHarness>(MenuTesting::on(home));
            game = own.get();
            ASSERT_TRUE(Harness::skipSplashes(*game));
        }
        std::vector<std::string> sounds;
        c.act(*game);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        // Frames while the reload still loads do not count: how many it takes depends on the machine.
        const auto listeningStep = [&] {
            for (const std::string& sound : menuSoundsOver(*game, 1))
                sounds.push_back(sound);
            return true;
        };
        const auto reached = [&] { return c.reached(*game); };
        ASSERT_TRUE(reached() || Harness::stepCountingIdleFrames(game->root(), listeningStep, reached, 400));
        for (const std::string& sound : menuSoundsOver(*game, 2))
            sounds.push_back(sound);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(Harness::errors(*game), "");
        if (c.start == Start::InPlay)
        {
            backToPlay(*game);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
        }
    }
}

// The loading wait after the first start keeps the main menu's buttons out of
// sight for the configured delay, then fades them in; the main menu opened
// from play fades in at once.
TEST(MenuTransitions, TheMainMenuAfterLoadingFadesInAfterItsDelay)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada"}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachMainMenuScreen(game));
    const Main& menu = *active<Main>(game);
    // Delay 0.5 s, speed 2 per second in the sample configuration.
    game.step(0.2f, 2);
    EXPECT_EQ(menu.getFadeValue(), 0.0f);
    // The step that ends the delay moves the fade by all of its time.
    game.step(0.2f);
    EXPECT_NEAR(menu.getFadeValue(), 0.4f, 1e-5f);
    game.step(0.2f);
    EXPECT_NEAR(menu.getFadeValue(), 0.8f, 1e-5f);
    game.step(0.2f);
    EXPECT_EQ(menu.getFadeValue(), 1.0f);

    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Location>(game) != nullptr; }, 400));
    post(game, Events::OpenMain(false));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Main>(game) != nullptr; }, 5));
    game.step(0.2f);
    EXPECT_NEAR(active<Main>(game)->getFadeValue(), 0.4f, 1e-5f) << "no delay without the loading wait";
}

// A button clicked while the menu fades in turns the fade round; the screen
// ignores the player until the fade has run out, then transits.
TEST(MenuTransitions, AButtonFadesTheMainMenuOutBeforeItsScreenShows)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada"}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
    const Gui::Widget* settings = Harness::menuButton(game, "button_settings");
    const Gui::Widget* exit = Harness::menuButton(game, "button_exit");
    ASSERT_TRUE(settings && exit);
    const Harness::LayoutPoint exitMiddle = Harness::middleOf(*exit);
    Harness::click(game, *settings);
    const Main* menu = active<Main>(game);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isTransitPending());
    game.step(0.1f);
    EXPECT_NEAR(menu->getFadeValue(), 0.8f, 1e-5f);

    // A click on quit during the fade-out asks nothing.
    game.pushMouseMove(exitMiddle.x, exitMiddle.y);
    game.pushButton(true, SDL_BUTTON_LEFT, exitMiddle.x, exitMiddle.y);
    game.pushButton(false, SDL_BUTTON_LEFT, exitMiddle.x, exitMiddle.y);
    game.step(0.1f);
    ASSERT_EQ(active<Main>(game), menu);
    EXPECT_GT(menu->getFadeValue(), 0.0f);
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Options>(game) != nullptr; }, 20));
    EXPECT_EQ(MenuTesting::dialogAfterFrames(game), "");
    EXPECT_EQ(Harness::errors(game), "");
}

// The menu music plays while the count of its holders is positive: the active
// menu holds it, and a stray stop leaves it off until a second holder comes.
TEST(MenuMusic, PlaysWhileItsHoldersOutnumberItsStops)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada"}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachMainMenuScreen(game));
    const FsmStates::Menu& menu = *active<FsmStates::Menu>(game);
    const MusicPlayer& music = menu.getMusicPlayer();
    const MusicPlayer& gameMusic = gameState(game).getMainMusicPlayer();
    const auto playing = [&] { return !music.isOwnerPaused() && !music.isPaused() && !music.isSuspended(); };
    const auto silent = [&] { return music.isOwnerPaused() && music.isPaused(); };

    game.step(frame);
    EXPECT_EQ(menu.getPlayMusicCount(), 1);
    EXPECT_TRUE(playing());
    EXPECT_TRUE(gameMusic.isSuspended()) << "the menu's music plays over the game's";
    ASSERT_TRUE(stepUntil(game, [&] { return music.getPlayingTrack() && music.getPlayingTrack()->soundStream_; }));

    // Restarting starts the playlist's first track again, on a new stream.
    const SoundStreamHandle before = music.getPlayingTrack()->soundStream_;
    post(game, Events::RestartMenuMusic());
    ASSERT_TRUE(stepUntil(
        game,
        [&] {
            return music.getPlayingTrack() && music.getPlayingTrack()->soundStream_ &&
                   music.getPlayingTrack()->soundStream_ != before;
        },
        10));
    EXPECT_EQ(music.getPlayingTrack()->id, 0u);

    // Two requests in one frame: the count decides, not their order.
    post(game, Events::StopMenuMusic());
    post(game, Events::PlayMenuMusic());
    game.step(frame, 2);
    EXPECT_TRUE(playing());

    post(game, Events::Close(true));
    game.step(frame, 2);
    EXPECT_EQ(menu.getPlayMusicCount(), 0);
    EXPECT_TRUE(silent());
    EXPECT_FALSE(gameMusic.isSuspended());

    // Closed while a silence runs before the track: the track waits too.
    post(game, Events::OpenMain(false));
    game.step(frame, 2);
    post(game, Events::RestartMenuMusic());
    post(game, Events::Close(true));
    game.step(frame, 10);
    ASSERT_TRUE(music.getPlayingTrack());
    EXPECT_FALSE(music.getPlayingTrack()->soundStream_);
    EXPECT_TRUE(silent());

    post(game, Events::StopMenuMusic());
    game.step(frame);
    EXPECT_EQ(menu.getPlayMusicCount(), -1);
    EXPECT_TRUE(game.log().hasFailedCheck("playMusicCount_ > 0"));
    post(game, Events::OpenOptions());
    game.step(frame, 2);
    ASSERT_NE(active<Options>(game), nullptr);
    EXPECT_EQ(menu.getPlayMusicCount(), 0);
    EXPECT_TRUE(silent()) << "the stray stop still counts";
    post(game, Events::PlayMenuMusic());
    game.step(frame, 2);
    EXPECT_TRUE(playing());
}
}
