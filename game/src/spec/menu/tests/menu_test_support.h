#pragma once

#include "game/testing/game_harness.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Serializer;

// Profile stores written before the game starts, and the menu as the player
// meets it.
namespace MenuTesting
{
struct Profile
{
    std::string name;
    // Adds the profile's archives; it is current while this runs.
    std::function<void(Serializer&)> fill = {};
};

// Writes a store holding these profiles, the first one current, where the
// game started on that data home reads its profiles.
void writeProfiles(const std::filesystem::path& dataHome, const std::vector<Profile>& profiles);
// An archive of the current profile holding one int.
void writeArchive(Serializer& profiles, const std::string& name, std::int32_t version, std::int32_t value = 0);
// The saved game's archive: the sample's game folder as the configuration
// resolves it.
inline constexpr const char* savedGameArchive = "/scenes";
// A saved game the main menu offers to continue.
void writeSavedGame(Serializer& profiles);

GameHarness::Options on(const TemporaryFolder& dataHome, std::vector<std::string> words = {});

// The main menu after the splashes and the loading screen, faded in fully.
bool reachShownMainMenu(GameHarness& game);
// The main menu's first frame after the splashes and the loading screen,
// before its fade.
bool reachMainMenuScreen(GameHarness& game);
// Steps until the main menu shows has faded in fully.
bool waitForFadeIn(GameHarness& game);
// The menu's opening and closing sounds ("sfx_menu_open", "sfx_menu_close",
// "sfx_show_must_go_on") played over the frames, by name.
std::vector<std::string> menuSoundsOver(GameHarness& game, int frames);
// The system dialog showing after a few frames, described; "" for none.
std::string dialogAfterFrames(GameHarness& game);
std::string messageOf(const char* textId);
std::string confirmationOf(const char* textId);
}
