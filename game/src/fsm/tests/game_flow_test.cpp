// The whole program from start to a location and back: splashes, the
// main-menu game behind the menu, a new game through the loading screen,
// saving on quit, continuing in a second run, and a damaged save.
#include "fsm/game_base.h"
#include "fsm/loading.h"
#include "fsm/splash.h"
#include "spec/game.h"
#include "spec/location/location.h"
#include "spec/menu/menu_loading_wait.h"
#include "spec/menu/menu_main.h"
#include "testing/game_harness.h"

#include "engine/gui/gui_manager.h"
#include "engine/gui/widget.h"
#include "fini/state_registration.h"
#include "gamecore/model.h"
#include "localization/string_base.h"
#include "logger/testing/temporary_folder.h"
#include "serialize/serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using FsmStates::Game;
using FsmStates::GameBase;
using FsmStates::Loading;
using FsmStates::Location;
using FsmStates::MenuStates::ActiveStates::LoadingWait;
using FsmStates::MenuStates::ActiveStates::Main;

constexpr float frame = 0.1f;

// Stands where the system dialogs will be and notes what they are asked to show.
class DialogProbe : public Fini::DefaultState<FsmStates::Root, DialogProbe, FsmStates::RootBase::systemDialogRegion>
{
public:
    static std::vector<std::string>& requests()
    {
        static std::vector<std::string> seen;
        return seen;
    }
    static void declare(Fini::StateDesc& desc) { Fini::addReactions<DialogProbe, FsmEvents::ShowSystemDialog>(desc); }
    Fini::Result react(const FsmEvents::ShowSystemDialog& event)
    {
        requests().push_back(event.dialogName + ": " + event.prompt);
        return Fini::Result::handled();
    }
};
const Fini::StateRegistration<DialogProbe> dialogProbeRegistration;

template <class S>
S* active(const GameHarness& game)
{
    return dynamic_cast<S*>(game.root().getFsm().findActiveState(&S::getStateDescriptor()));
}

Game& gameState(const GameHarness& game)
{
    return *active<Game>(game);
}

// Steps until the condition holds; the number of frames it took, or -1.
int stepUntil(GameHarness& game, const std::function<bool()>& condition, int maxFrames = 200)
{
    for (int frames = 0; frames < maxFrames; ++frames)
    {
        if (condition())
            return frames;
        game.step(frame);
    }
    return condition() ? maxFrames : -1;
}

// Skips the splashes with a key each, then waits for the main menu over the
// main-menu game.
void reachMainMenu(GameHarness& game)
{
    ASSERT_GE(stepUntil(game,
                        [&] {
                            if (!active<FsmStates::Splash>(game))
                                return true;
                            game.pushKey(true, SDL_SCANCODE_SPACE);
                            game.pushKey(false, SDL_SCANCODE_SPACE);
                            return false;
                        }),
              0);
    EXPECT_NE(active<LoadingWait>(game), nullptr) << "the menu waits for the main-menu game";
    EXPECT_NE(active<Loading>(game), nullptr);
    ASSERT_GE(stepUntil(game, [&] { return active<Main>(game) != nullptr; }), 0) << "the main menu shows";
    EXPECT_TRUE(gameState(game).isMainMenuGameLoaded());
}

Gui::Widget* menuWidget(const GameHarness& game, const char* id)
{
    Main* menu = active<Main>(game);
    return menu ? menu->getGui().getRootWidget().findWidget(CrcString(id), false) : nullptr;
}

// Whether the main menu shows its button to continue the saved game.
bool offersResume(const GameHarness& game)
{
    const Gui::Widget* resume = menuWidget(game, "button_resume_game");
    EXPECT_NE(resume, nullptr);
    return resume && resume->isVisible();
}

// Clicks the middle of a menu button, as the player does.
void click(GameHarness& game, const char* id)
{
    const Gui::Widget* button = menuWidget(game, id);
    ASSERT_NE(button, nullptr) << id;
    const int x = button->getX() + button->getWidth() / 2;
    const int y = button->getY() + button->getHeight() / 2;
    game.pushMouseMove(x, y);
    game.step(frame);
    game.pushButton(true, SDL_BUTTON_LEFT, x, y);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    game.step(frame);
}

// Waits through the loading screen into the location; the frames it showed.
int loadIntoLocation(GameHarness& game)
{
    EXPECT_GE(stepUntil(game, [&] { return active<Loading>(game) != nullptr; }, 10), 0) << "the loading screen shows";
    int shown = 0;
    while (active<Loading>(game) && shown < 200)
    {
        EXPECT_FALSE(game.root().getCurrentCursor().has_value()) << "no cursor while loading";
        game.step(frame);
        ++shown;
    }
    EXPECT_NE(active<Location>(game), nullptr) << "the location follows the loading screen";
    EXPECT_NE(active<FsmStates::Gameplay>(game), nullptr);
    return shown;
}

GameHarness::Options withHome(const TemporaryFolder& home)
{
    GameHarness::Options options;
    options.dataHome = home.path();
    return options;
}

// The errors and failed checks logged so far, a line each.
std::string errors(GameHarness& game)
{
    std::string text;
    for (int level = 0; level <= 3; ++level)
        for (const std::string& line : game.log().messagesAtLevel(level))
            text += line + "\n";
    return text;
}

std::string savedGameRoot(const GameHarness& game)
{
    return game.root().getConfig().gameRootPath_;
}

// A run that starts a new game and quits, which saves it into the profile.
void saveNewGame(const TemporaryFolder& home)
{
    GameHarness game(withHome(home));
    reachMainMenu(game);
    click(game, "button_start_game");
    loadIntoLocation(game);
    game.pushQuit();
    game.step(frame, 3);
}
}

TEST(GameFlow, ANewGameIsSavedOnQuitAndContinuedInTheNextRun)
{
    TemporaryFolder home;
    {
        GameHarness game(withHome(home));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        EXPECT_FALSE(offersResume(game)) << "nothing to continue in a new profile";
        EXPECT_TRUE(game.root().getSerializer().getCurrentProfileIndex().has_value()) << "a profile was made";

        click(game, "button_start_game");
        const int shown = loadIntoLocation(game);
        EXPECT_GT(shown * frame, Loading::minimumShowTime) << "the loading screen stays its three seconds";
        Gamecore::Model& model = gameState(game).getModel();
        EXPECT_EQ(model.getRootPath(), savedGameRoot(game));
        EXPECT_EQ(model.getCurrentLocationName(), model.getStartLocation().substr(0, model.getStartLocation().find('.')));
        // Where the player has gone is what the next run must find.
        model.setCurrentLocationName("workshop");

        game.pushQuit();
        game.step(frame, 3);
        EXPECT_TRUE(game.quitRequested());
        EXPECT_NE(game.root().getSerializer().getLoadArchive(savedGameRoot(game)), nullptr) << "Quit saves the game";
        EXPECT_EQ(errors(game), "");
    }
    {
        GameHarness game(withHome(home));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        EXPECT_TRUE(offersResume(game)) << "the saved game can be continued";

        click(game, "button_resume_game");
        loadIntoLocation(game);
        const Gamecore::Model& model = gameState(game).getModel();
        EXPECT_EQ(model.getRootPath(), savedGameRoot(game));
        EXPECT_EQ(model.getCurrentLocationName(), "workshop");
        EXPECT_EQ(errors(game), "");
    }
}

TEST(GameFlow, ADamagedSaveAsksForTheCorruptedSaveMessageAndGoesBackToTheMainMenuGame)
{
    TemporaryFolder home;
    saveNewGame(home);
    GameHarness game(withHome(home));
    reachMainMenu(game);
    ASSERT_NE(active<Main>(game), nullptr);
    {
        // The archive still reads as one, with the right version, but ends
        // where the game's record has only begun.
        Serializer& serializer = game.root().getSerializer();
        SerializeArchivePtr archive = serializer.getSaveArchive(savedGameRoot(game), GameBase::mainArchiveVersion);
        ASSERT_NE(archive, nullptr);
        bool truncated = true;
        *archive % truncated;
        archive.reset();
        ASSERT_TRUE(serializer.flush());
    }
    DialogProbe::requests().clear();
    click(game, "button_resume_game");
    ASSERT_GE(stepUntil(game, [] { return !DialogProbe::requests().empty(); }, 20), 0);
    EXPECT_EQ(DialogProbe::requests(),
              std::vector<std::string>{"message: " + StringBase::instance()->getString(CrcString("ui/messages/save_corrupted"))});
    EXPECT_GE(stepUntil(game, [&] { return active<Loading>(game) != nullptr; }, 10), 0);
    EXPECT_EQ(gameState(game).getModel().getRootPath(), game.root().getConfig().mainMenuGameRootPath_)
        << "the main-menu game loads instead";
    EXPECT_NE(game.root().getSerializer().getLoadArchive(GameBase::lastPlayedEditionArchive), nullptr)
        << "the profile's other archives stay";
}

TEST(GameFlow, AResetDuringTheLoadingScreenLoadsTheNewModelBehindAFreshLoadingScreen)
{
    TemporaryFolder home;
    GameHarness game(withHome(home));
    reachMainMenu(game);
    ASSERT_NE(active<Main>(game), nullptr);
    click(game, "button_start_game");
    ASSERT_GE(stepUntil(game, [&] { return active<Loading>(game) != nullptr; }, 10), 0);
    // Most of the first screen's three seconds are over when the reset comes.
    game.step(frame, 25);
    ASSERT_NE(active<Loading>(game), nullptr);
    const Gamecore::Model* first = &gameState(game).getModel();

    gameState(game).resetGame(savedGameRoot(game), true);
    ASSERT_GE(stepUntil(game, [&] { return &gameState(game).getModel() != first; }, 5), 0) << "a new model";
    const int shown = loadIntoLocation(game);
    EXPECT_GT(shown * frame, Loading::minimumShowTime - 2 * frame) << "the new model's loading screen starts afresh";
    EXPECT_EQ(errors(game), "");
}

TEST(GameFlow, TheMainMenuButtonsOverASavedGame)
{
    struct Case
    {
        const char* name;
        // Changes the saved edition record through the profile store.
        std::function<void(Serializer&)> damage;
        const char* button;
        // The message asked for; none when empty.
        const char* message;
        bool quits;
    };
    const auto storedEdition = [](Serializer& serializer) {
        std::int32_t edition = -1;
        if (SerializeArchivePtr archive = serializer.getLoadArchive(GameBase::lastPlayedEditionArchive))
            *archive % edition;
        return edition;
    };
    const Case cases[] = {
        {"quit", nullptr, "button_exit", "", true},
        {"another edition's save",
         [&](Serializer& serializer) {
             std::int32_t other = storedEdition(serializer) + 1;
             *serializer.getSaveArchive(GameBase::lastPlayedEditionArchive, 0) % other;
         },
         "button_resume_game", "ui/messages/save_incompatible", false},
    };
    TemporaryFolder home;
    saveNewGame(home);
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder caseHome;
        std::filesystem::copy(home.path(), caseHome.path(), std::filesystem::copy_options::recursive);
        GameHarness game(withHome(caseHome));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        if (c.damage)
        {
            Serializer& serializer = game.root().getSerializer();
            c.damage(serializer);
            ASSERT_TRUE(serializer.flush());
        }
        DialogProbe::requests().clear();
        click(game, c.button);
        game.step(frame, 3);
        EXPECT_EQ(game.quitRequested(), c.quits);
        const std::vector<std::string> expected =
            *c.message ? std::vector<std::string>{"message: " + StringBase::instance()->getString(CrcString(c.message))}
                       : std::vector<std::string>{};
        EXPECT_EQ(DialogProbe::requests(), expected);
        if (*c.message)
        {
            EXPECT_NE(active<Main>(game), nullptr) << "the menu stays";
        }
        EXPECT_TRUE(gameState(game).isMainMenuGameLoaded());
    }
}
