/*
 * Prepares profile stores on disk for menu tests and drives a running game to the point where a
 * test begins. Stores are written before the game starts, under the data home that the game is
 * then given through its options. The waiting helpers step frames until a screen or its fade is
 * reached and report failure as false. The rest turn sounds and dialogs into plain strings that
 * tests can compare.
 */
#include "game/src/spec/menu/tests/menu_test_support.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/profile_store.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/helpers/user_data_folder.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/harness_steps.h"

#include "game/src/localization/string_base.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <gtest/gtest.h>

namespace MenuTesting
{
namespace
{
// The store logs; before the game starts nothing has set logging up.
struct StartupOptions
{
    StartupOptions() { GlobalConfig::initialize(false, false); }
    ~StartupOptions() { GlobalConfig::shutdown(); }
};
}

// Each profile is made current before its fill runs, so fill writes into that profile. Afterwards
// the first one is current, and an empty list flushes a store without profiles. A failed ASSERT
// returns from here only, so callers have to check for it themselves.
void writeProfiles(const std::filesystem::path& dataHome, const std::vector<Profile>& profiles)
{
    // The order of these three locals matters: the store is destroyed first, while logging and the
    // changed environment are still in place. The variable must also be set before the folder is
    // asked for.
    const StartupOptions options;
    const ScopedEnvironment home("XDG_DATA_HOME", dataHome.string());
    std::unique_ptr<Serializer> store = openProfileStore(Helpers::getUserDataFolder(Edition::Original), 3);
    for (const Profile& profile : profiles)
    {
        const std::optional<std::uint32_t> index = store->addProfile(profile.name);
        ASSERT_TRUE(index) << profile.name;
        ASSERT_TRUE(store->switchToProfile(*index));
        if (profile.fill)
            profile.fill(*store);
    }
    if (!profiles.empty())
        ASSERT_TRUE(store->switchToProfile(0));
    ASSERT_TRUE(store->flush());
}

void writeArchive(Serializer& profiles, const std::string& name, std::int32_t version, std::int32_t value)
{
    *profiles.getSaveArchive(name, version) % value;
}

void writeSavedGame(Serializer& profiles)
{
    writeArchive(profiles, savedGameArchive, FsmStates::GameBase::mainArchiveVersion);
}

// dataHome must outlive the game, which works in that folder.
GameHarness::Options on(const TemporaryFolder& dataHome, std::vector<std::string> words)
{
    GameHarness::Options options;
    options.dataHome = dataHome.path();
    options.words = std::move(words);
    // The tests write the store they start on, empty or not.
    options.profile.clear();
    return options;
}

bool reachShownMainMenu(GameHarness& game)
{
    return Harness::reachMainMenu(game) && waitForFadeIn(game);
}

// Returns as soon as the screen is active, possibly before its buttons have faded in;
// reachShownMainMenu() also waits for the fade.
bool reachMainMenuScreen(GameHarness& game)
{
    using FsmStates::MenuStates::ActiveStates::Main;
    return Harness::skipSplashes(game) &&
           Harness::stepUntil(game, [&] { return Harness::active<Main>(game) != nullptr; });
}

bool waitForFadeIn(GameHarness& game)
{
    using FsmStates::MenuStates::ActiveStates::Main;
    return Harness::stepUntil(game, [&] {
        // Looked up on every frame: while another screen is active the result is null and the wait
        // simply goes on.
        const Main* menu = Harness::active<Main>(game);
        return menu && menu->getFadeValue() == 1.0f;
    });
}

std::vector<std::string> menuSoundsOver(GameHarness& game, int frames)
{
    // Sounds already held do not count. With ids 4 and 7 held, newest is 7; if the next frame
    // holds 7 and 8, only 8 is looked at. This relies on ids growing and being listed in ascending
    // order.
    const std::vector<int> held = game.root().getSfxIds();
    int newest = held.empty() ? -1 : held.back();
    std::vector<std::string> names;
    for (int i = 0; i < frames; ++i)
    {
        game.step(Harness::frame);
        for (const int id : game.root().getSfxIds())
        {
            if (id <= newest)
                continue;
            // Raised for every new sound, also one that is not a menu sound, so that no id is
            // looked at twice.
            newest = id;
            const std::string name = game.root().getSfxName(id).value_or("");
            for (const char* menuSound : {"sfx_menu_open", "sfx_menu_close", "sfx_show_must_go_on"})
                if (name == std::string("sound/sfx/ui/") + menuSound)
                    names.emplace_back(menuSound);
        }
    }
    return names;
}

std::string dialogAfterFrames(GameHarness& game)
{
    // The result is ignored on purpose: if no dialog comes within 5 steps, the empty string
    // returned says so.
    Harness::stepUntil(
        game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 5);
    return DialogSteps::shownSystemDialog(game);
}

// The prefix matches the form in which a shown dialog is reported, kind first and then the text,
// so the two can be compared directly. The string base must already exist.
std::string messageOf(const char* textId)
{
    return "message: " + StringBase::instance()->getString(CrcString(textId));
}

std::string confirmationOf(const char* textId)
{
    return "confirmation: " + StringBase::instance()->getString(CrcString(textId));
}
}
