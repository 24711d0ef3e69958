#pragma once

#include "game/src/spec/menu/menu_create_profile.h"
#include "game/src/spec/menu/menu_select_profile.h"
#include "game/testing/game_harness.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Serializer;

namespace Gui
{
class Button;
class GuiManager;
class Widget;
}

// The profile screens in the running sample game, with the profile store in
// a data home of the test's own.
namespace ProfileScreens
{
using FsmStates::MenuStates::ActiveStates::CreateProfile;
using FsmStates::MenuStates::ActiveStates::SelectProfile;

// The game in the main menu.
std::unique_ptr<GameHarness> startInMainMenu(const TemporaryFolder& home);

// Makes the store hold these profiles, in order, the given one current, as
// written on disk.
void storeProfiles(GameHarness& game, const std::vector<std::string>& names, std::optional<std::uint32_t> current);
// The profiles on disk now: their names, in order, and which is current.
struct StoredProfiles
{
    std::vector<std::string> names;
    std::optional<std::uint32_t> current;
    bool operator==(const StoredProfiles&) const = default;
};
StoredProfiles storedProfiles(const GameHarness& game);
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);

// The screens entered from the main menu, where the main menu's buttons lead.
SelectProfile& openSelectProfile(GameHarness& game);
CreateProfile& openCreateProfile(GameHarness& game, const CreateProfile::Parameters& parameters);

Gui::Widget& widget(const Gui::GuiManager& gui, const char* id);
Gui::Button& button(const Gui::GuiManager& gui, const char* id);
// Clicks the widget as the player does.
void click(GameHarness& game, const Gui::GuiManager& gui, const char* id);
// The message or confirmation that shows, as "<dialog>: <text>"; "" when none.
std::string shownDialog(const GameHarness& game);
std::string dialogOf(const char* kind, const char* textId);
}
