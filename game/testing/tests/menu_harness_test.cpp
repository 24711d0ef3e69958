// The game driven through its real menus as the tests, the automated player,
// benchmarks and fuzzers drive it: the profile written before the start, the
// first start without one, and the sample's end back to the main menu.
#include "game/testing/harness_steps.h"
#include "game/testing/menu_screens.h"
#include "game/testing/profile_seed.h"
#include "game/testing/scoped_start_up_options.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/profile_store.h"
#include "game/src/helpers/user_data_folder.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_create_profile.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_post_credits.h"

#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/serializer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace FsmStates::MenuStates::ActiveStates;

// Opens the store afresh from disk, not through a running game, so a test sees what was really
// saved. Names come in the store's order, with a suffix on the current one: a lone profile Ada
// gives {"Ada (current)"}.
std::vector<std::string> storedProfiles(const std::filesystem::path& dataHome)
{
    // Both guards are named locals, so they last until the return. The data home has to be
    // switched before getUserDataFolder works out where the store lies.
    const Harness::ScopedStartUpOptions options;
    const ScopedEnvironment home("XDG_DATA_HOME", dataHome.string());
    const auto store = openProfileStore(Helpers::getUserDataFolder(Edition::Original), 0);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < store->getNumProfiles(); ++i)
        names.push_back(store->getProfileName(i) + (store->getCurrentProfileIndex() == i ? " (current)" : ""));
    return names;
}

// A missing button or label gives the text "(no label)", so that a comparison fails with something
// readable instead of following a null pointer.
std::wstring profileLabel(const GameHarness& game)
{
    const Gui::Widget* button = Harness::menuButton(game, "button_profiles");
    const auto* label = button ? dynamic_cast<const Gui::Label*>(const_cast<Gui::Widget*>(button)->findWidget(
                                     CrcString("label_profile_name"), false))
                               : nullptr;
    return label ? label->getTextNode().getText() : L"(no label)";
}

// Asks the running game's serializer, where storedProfiles reads the disk. The index is optional,
// and a game without a current profile gives "(none)".
std::string currentProfile(const GameHarness& game)
{
    const Serializer& store = game.root().getSerializer();
    const auto current = store.getCurrentProfileIndex();
    return current ? store.getProfileName(*current) : "(none)";
}

// A store already in the data home is what a run before left, or what a
// test wrote: seeding must change none of it, a damaged file least of all.
TEST(ProfileSeed, WritesOneCurrentProfileIntoADataHomeWithoutAStoreOnly)
{
    TemporaryFolder home;
    Harness::seedProfileStore(home.path(), "Ada");
    EXPECT_EQ(storedProfiles(home.path()), std::vector<std::string>{"Ada (current)"});
    Harness::seedProfileStore(home.path(), "Bo");
    EXPECT_EQ(storedProfiles(home.path()), std::vector<std::string>{"Ada (current)"});

    TemporaryFolder damagedHome;
    // This has to be the path that seeding looks at: with another one the bytes would stay as they
    // are whatever seeding did, and the check would prove nothing.
    const std::filesystem::path store = damagedHome / "Drovik" / "Orbelline" / "profiles.bin";
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store, std::ios::binary) << "not a store";
    Harness::seedProfileStore(damagedHome.path(), "Ada");
    std::ifstream kept(store, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a store");
}

TEST(MenuHarness, AStartOnASeededProfileShowsTheMainMenuInIt)
{
    GameHarness::Options options;
    options.profile = "Ziggy";
    GameHarness game(options);
    ASSERT_TRUE(Harness::reachMainMenu(game));
    EXPECT_EQ(currentProfile(game), "Ziggy");
    EXPECT_EQ(profileLabel(game), L"Ziggy");
    EXPECT_EQ(Harness::errors(game), "");
}

TEST(MenuHarness, AFirstStartAsksForAProfileAndATypedNameLeadsToTheMainMenu)
{
    TemporaryFolder home;
    GameHarness::Options options;
    options.dataHome = home.path();
    // With no name there is no profile to seed, which makes this a first start. The data home is
    // the test's own, so its store can still be read when the game is gone.
    options.profile.clear();
    {
        // The inner block ends the game before storedProfiles opens the same store below.
        GameHarness game(options);
        ASSERT_TRUE(Harness::skipSplashes(game));
        ASSERT_TRUE(Harness::stepUntil(game, [&] { return Harness::active<CreateProfile>(game) != nullptr; }))
            << "the create screen shows";
        EXPECT_EQ(Harness::active<Main>(game), nullptr);
        // The bytes C3 B6 are the UTF-8 form of U+00F6, which the label comparison below expects
        // as one wide character. The frame stepped next lets the text reach the screen before the
        // click on the create button.
        game.pushText("Ada L\xC3\xB6vy");
        game.step(Harness::frame);
        Harness::clickMenuWidget(game, "button_create_profile");
        ASSERT_TRUE(Harness::stepUntil(game, [&] { return Harness::isMainMenuAtRest(game.root()); }));
        EXPECT_EQ(currentProfile(game), "Ada L\xC3\xB6vy");
        EXPECT_EQ(profileLabel(game), L"Ada L\u00f6vy");
        EXPECT_EQ(Harness::errors(game), "");
    }
    EXPECT_EQ(storedProfiles(home.path()), std::vector<std::string>{"Ada L\xC3\xB6vy (current)"})
        << "the new profile is on disk";
}

// A click every few frames leaves each screen as a player in a hurry does.
TEST(MenuHarness, TheSamplesEndRollsCreditsAndPostCreditsIntoTheLoadingWaitThenTheMainMenu)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(Harness::stepUntil(
        game, [&] { return Harness::active<FsmStates::Location>(game) != nullptr; }, 300));
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game));

    // The event ends the game at once, without the sample being played through.
    Harness::post(game, GameEvents::EndGame());
    ASSERT_TRUE(Harness::stepUntil(game, [&] { return Harness::active<Credits>(game) != nullptr; }));
    // The credits are active before their leave button shows, so the click has to wait for the
    // button too.
    ASSERT_TRUE(Harness::stepUntil(game, [&] {
        const Gui::Widget* leave = Harness::menuWidget(game, "button_goto_main_menu");
        return leave && Harness::isShown(*leave);
    }));
    std::vector<std::string> screens;
    // Notes a screen only when it differs from the last one noted: credits, credits, post credits
    // gives two entries. A screen come back to later is noted again, so a wrong detour shows in
    // the final comparison.
    const auto note = [&](const char* screen) {
        if (screens.empty() || screens.back() != screen)
            screens.emplace_back(screen);
    };
    Harness::clickMenuWidget(game, "button_goto_main_menu");
    int frames = 0;
    ASSERT_TRUE(Harness::stepUntil(
        game,
        [&] {
            // The condition also does the noting, as it is asked again while the game is stepped.
            if (Harness::active<Credits>(game))
                note("credits");
            else if (Harness::active<PostCredits>(game))
            {
                note("post credits");
                // Frames are counted on this screen alone, and each tenth one brings a press with
                // its release at the same point.
                if (++frames % 10 == 0)
                {
                    game.pushButton(true, SDL_BUTTON_LEFT, 512, 384);
                    game.pushButton(false, SDL_BUTTON_LEFT, 512, 384);
                }
            }
            else if (Harness::active<LoadingWait>(game))
                note("loading");
            else if (Harness::active<Main>(game))
                note("main");
            return Harness::isMainMenuAtRest(game.root());
        },
        1000));
    EXPECT_EQ(screens, (std::vector<std::string>{"credits", "post credits", "loading", "main"}));
    EXPECT_TRUE(Harness::gameState(game).isMainMenuGameLoaded()) << "the ended game gave way";
    EXPECT_EQ(Harness::errors(game), "");
}
}
