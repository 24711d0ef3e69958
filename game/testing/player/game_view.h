#pragma once

#include "game/testing/player/step_file.h"

#include <optional>
#include <string>
#include <vector>

class GameHarness;

namespace Gamecore
{
class Model;
class Section;
}
namespace Gamecore::Sections
{
class Explore;
class ExploreObject;
}
namespace Gui
{
class GuiManager;
class Widget;
}

namespace Player
{
// What the player can tell of the running game: where it is, what the
// objects and the inventory show, which layouts are up. Read only.
class GameView
{
public:
    explicit GameView(const GameHarness& game) : game_(game) {}

    // None before a game runs.
    Gamecore::Model* model() const;
    std::string location() const;
    // The section shown, "" when none.
    std::string section() const;
    // The section shows in its region with no fade, transition or cross-fade
    // running, so it takes clicks.
    bool isSettledIn(const std::string& section) const;
    // The current section when it is the named explore section with its view built.
    const Gamecore::Sections::Explore* exploreSection(const std::string& section) const;

    const Gamecore::Sections::ExploreObject* object(const ObjectPath& path) const;
    // The current state's name; "(changing)" while it changes, "(none)" when there is no such object.
    std::string objectState(const ObjectPath& path) const;

    // The item carried at the cursor, "" when none.
    std::string heldItem() const;
    // How many of the item the inventory holds: its count, or 1 for an item without one.
    int itemCount(const std::string& item) const;
    // No picture flies to or from the bar.
    bool inventoryAtRest() const;

    bool cutsceneOpen() const;
    // The menu screen that shows, none while the menu is closed.
    std::optional<MenuScreen> menuScreen() const;
    // The main menu shows with its buttons faded in.
    bool mainMenuAtRest() const;
    bool creditsShown() const;
    // The current profile's name; none when no profile is current.
    std::optional<std::string> profile() const;
    // The text id of the in-game message, or the name of the system dialog, that shows.
    std::optional<std::string> dialog() const;

    // The menu's layout is that of whichever menu screen shows.
    const Gui::GuiManager* layout(Layout layout) const;
    // The widget of that id in the layout, shown or not. The journal's are
    // those of its book and of the mode screen on its pages, drawn there
    // where they stand in their own layouts.
    const Gui::Widget* findWidget(Layout layout, const std::string& id) const;
    // The widget, when its layout shows and it and its ancestors are visible,
    // enabled; the main menu's only once its fade-in is over.
    const Gui::Widget* visibleWidget(Layout layout, const std::string& id) const;
    // The mode the open book shows ("map", "goals" or "story"), or "closed"
    // for the shut book; none while it fades or switches.
    std::optional<std::string> journalMode() const;
    // The story page shown (from 1), none outside the story mode.
    std::optional<int> journalPage() const;

    // The texts of the labels that show in every layout and of the floating
    // texts and tooltip over the location.
    std::vector<std::wstring> visibleTexts() const;

    // The new-goal banner shows a goal at full alpha.
    bool newGoalBannerShown() const;
    // A goal shows or waits its turn.
    bool newGoalBannerQueued() const;
    // How much of the gray effect's splash has run, 0 to 1; none unless the
    // gray effect shows with its splash playing.
    std::optional<float> graySplashProgress() const;

    // Location, section, the section's objects and states, inventory, held
    // item and the layouts that show, a line each.
    std::string describe() const;

    // The words of the cursor's tooltip, or else of the reactive tooltip, that shows.
    std::optional<std::wstring> cursorTooltip() const;

private:
    const GameHarness& game_;
};
}
