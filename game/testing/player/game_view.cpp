/*
 * Answers questions about the running game by looking up which states are active and turning what
 * they hold into names, counts, widgets and texts. Nothing is stored between calls and no frame is
 * stepped here, so an answer describes the moment it was asked for, and the pointers handed out
 * belong to the game. Widget queries build on one another: layout() picks the GUI, findWidget()
 * searches it by id, and visibleWidget() keeps only what shows and is enabled. visibleTexts() and
 * describe() gather across several layouts, the first for what can be read on screen, the second
 * for a printed summary.
 */
#include "game/testing/player/game_view.h"

#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/fsm_picked_inventory_item.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/ingame_dialog_open.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/fsm/system_dialog_open.h"
#include "game/src/fsm/tutorial/tutorial_opened_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_button.h"
#include "game/src/fsm/tutorial/tutorial_opened_journal_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_object.h"
#include "game/src/spec/game.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/journal_closed.h"
#include "game/src/spec/journal/journal_open.h"
#include "game/src/spec/journal/modes/journal_mode.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"
#include "game/src/spec/journal/open/journal_open_goals.h"
#include "game/src/spec/journal/open/journal_open_map.h"
#include "game/src/spec/journal/open/journal_open_story.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/src/spec/location_bubbles/mouse_reactive.h"
#include "game/src/spec/location_bubbles/new_goal_notification.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_post_credits.h"
#include "game/src/spec/minigames/06_assembly_room_door/fsm/fsm_pz06.h"
#include "game/src/spec/topmost_bubbles/cursor_tooltip_auto.h"
#include "game/src/spec/topmost_bubbles/cursor_tooltip_reactive.h"
#include "game/src/spec/topmost_bubbles/inventory_tooltip.h"
#include "game/testing/harness_steps.h"
#include "game/testing/menu_screens.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/serialize/serializer.h"

namespace Player
{
using Harness::active;
namespace States = FsmStates::LocationStates;

namespace
{
// visibleTexts() walks the layouts in this order, so it also sets the order of the texts it
// returns. A new Layout value has to be added here for its labels to be read.
constexpr Layout everyLayout[] = {Layout::Menu,    Layout::Hud,      Layout::Dialog,  Layout::Cutscene,
                                  Layout::Journal, Layout::Tutorial, Layout::Minigame};

// Goes depth first, a parent's text before its children's. A hidden widget ends the walk for its
// whole subtree, so a label marked visible inside a hidden group is left out.
void addLabelTexts(const Gui::Widget& widget, std::vector<std::wstring>& texts)
{
    if (!widget.isVisible())
        return;
    if (const auto* label = dynamic_cast<const Gui::Label*>(&widget); label && !label->getTextNode().getText().empty())
        texts.push_back(label->getTextNode().getText());
    for (const Gui::Widget* child : widget.getChildren())
        addLabelTexts(*child, texts);
}

// The tutorial has four states with a layout of their own; the first one found active gives its
// layout, and null means that none of them is.
const Gui::GuiManager* tutorialLayout(const GameHarness& game)
{
    if (const auto* s = active<FsmStates::TutorialOpenedInfo>(game))
        return &s->getGui();
    if (const auto* s = active<FsmStates::TutorialOpenedObject>(game))
        return &s->getGui();
    if (const auto* s = active<FsmStates::TutorialOpenedJournalInfo>(game))
        return &s->getGui();
    if (const auto* s = active<FsmStates::TutorialOpenedJournalButton>(game))
        return &s->getGui();
    return nullptr;
}
}

// Null while no Game state is active, which the callers below take as "no objects, no items".
Gamecore::Model* GameView::model() const
{
    const FsmStates::Game* game = active<FsmStates::Game>(game_);
    return game ? &game->getModel() : nullptr;
}

std::string GameView::location() const
{
    // An empty name stands for both no Location state and a Location state that holds no location
    // yet.
    const FsmStates::Location* location = active<FsmStates::Location>(game_);
    return location && location->getLocation() ? location->getLocation()->getName() : std::string();
}

std::string GameView::section() const
{
    const FsmStates::Location* location = active<FsmStates::Location>(game_);
    const Gamecore::Section* section = location ? location->getCurrentSection() : nullptr;
    return section ? section->getName() : std::string();
}

// How far the splash animation has run, as a fraction of its length: an entry at time 0.5 of
// length 2.0 gives 0.25. Empty when no splash plays.
std::optional<float> GameView::graySplashProgress() const
{
    States::ScreenEffectGray* gray = active<States::ScreenEffectGray>(game_);
    if (!gray || !gray->isSplashPlaying())
        return std::nullopt;
    // The grayscale target is asked first and the coloured one only if the first has no running
    // entry. The length check keeps the division below away from zero.
    for (SceneObject2d* target : {&gray->getGrayscaleTarget(), &gray->getColoredTarget()})
        if (const SceneNode::AnimationEntry* entry =
                target->findAnimationSetEntry(CrcString(States::ScreenEffectGray::splashSet));
            entry && entry->instance->isPlaying() && entry->instance->getLength() > 0.0f)
            return entry->instance->getTime() / entry->instance->getLength();
    return std::nullopt;
}

// True once the named section is the current one and nothing is still moving toward or away from
// it. A matching name alone is not enough, because the section can be current while a transition,
// fade or crossfade still runs or input is locked.
bool GameView::isSettledIn(const std::string& name) const
{
    const FsmStates::Location* location = active<FsmStates::Location>(game_);
    if (!location || !location->getLocation())
        return false;
    Gamecore::Section* section = location->getCurrentSection();
    if (!section || section->getName() != name)
        return false;
    bool regionShows = true;
    // What has to show depends on the section: the main section needs the Empty state, while a
    // section with an explore part needs the active Explore state to be showing that very section.
    // For other sections regionShows stays true and the checks below decide alone.
    if (section == location->getLocation()->getMainSection())
        regionShows = active<States::Empty>(game_) != nullptr;
    else if (section->getExplore())
    {
        const States::Explore* front = active<States::Explore>(game_);
        regionShows = front && front->getSection() == section;
    }
    const States::Render* render = active<States::Render>(game_);
    // A queued move to another location also counts as unsettled, since the section would be left
    // again soon after.
    return regionShows && active<States::TransitStates::Inactive>(game_) && active<States::FadeHidden>(game_) &&
           render && !render->isCrossfading() && !location->isGotoLocationQueued() &&
           !location->getModel().isInputLocked();
}

const Gamecore::Sections::Explore* GameView::exploreSection(const std::string& name) const
{
    const FsmStates::Location* location = active<FsmStates::Location>(game_);
    Gamecore::Section* section = location ? location->getCurrentSection() : nullptr;
    // The view must be set up and the section loaded before its objects are handed out. The result
    // can still be null after that, for a section without an explore part.
    if (!section || section->getName() != name || !section->isViewInited() || !section->isLoaded())
        return nullptr;
    return section->getExplore();
}

const Gamecore::Sections::ExploreObject* GameView::object(const ObjectPath& path) const
{
    Gamecore::Model* game = model();
    return game ? game->getExploreObjectByPath(path.dotted(), nullptr) : nullptr;
}

// The two answers in parentheses are markers and not state names: "(none)" when the path finds no
// object or no game runs, "(changing)" when the object has no stable state at the moment. Code
// that waits for a state can compare the string and simply ask again.
std::string GameView::objectState(const ObjectPath& path) const
{
    const Gamecore::Sections::ExploreObject* found = object(path);
    if (!found)
        return "(none)";
    const Gamecore::Sections::ExploreObjectState* state = found->getCurrentStateIfStable();
    return state ? state->getName() : "(changing)";
}

// Empty both when nothing is held and when no gameplay is active.
std::string GameView::heldItem() const
{
    const FsmStates::Gameplay* gameplay = active<FsmStates::Gameplay>(game_);
    return gameplay ? gameplay->getPickedItems().getActiveItemName().value_or("") : std::string();
}

int GameView::itemCount(const std::string& item) const
{
    Gamecore::Model* game = model();
    if (!game)
        return 0;
    const Gamecore::Inventory& inventory = game->getInventory();
    // The first slot with the item's name decides, and later slots are not added to it. A slot
    // without a count stands for a single item, so it gives 1.
    for (std::size_t slot = 0; slot < inventory.getSlotCount(); ++slot)
        if (inventory.getActiveItemName(slot) == item)
            return static_cast<int>(inventory.getActiveItemCount(slot).value_or(1));
    return 0;
}

// True when no item picture is in a state other than held. With no Gameplay state, or no picked
// items, there is nothing to wait for, so the answer is also true.
bool GameView::inventoryAtRest() const
{
    const FsmStates::Gameplay* gameplay = active<FsmStates::Gameplay>(game_);
    if (!gameplay)
        return true;
    for (const auto& item : gameplay->getPickedItems().getItems())
        if (item->getState() != FsmStates::PickedInventoryItem::PIS_Held)
            return false;
    return true;
}

bool GameView::cutsceneOpen() const
{
    return active<FsmStates::CutsceneOpened>(game_) != nullptr;
}

// The screens are tried one by one and the first active one is returned. This covers PostCredits
// and LoadingWait as well, for which layout() has no GUI to offer, so a menu screen can be
// reported while Layout::Menu is null.
std::optional<MenuScreen> GameView::menuScreen() const
{
    using namespace FsmStates::MenuStates::ActiveStates;
    if (active<Main>(game_))
        return MenuScreen::Main;
    if (active<CreateProfile>(game_))
        return MenuScreen::CreateProfile;
    if (active<SelectProfile>(game_))
        return MenuScreen::SelectProfile;
    if (active<Options>(game_))
        return MenuScreen::Options;
    if (active<Credits>(game_))
        return MenuScreen::Credits;
    if (active<PostCredits>(game_))
        return MenuScreen::PostCredits;
    if (active<LoadingWait>(game_))
        return MenuScreen::Loading;
    return std::nullopt;
}

bool GameView::mainMenuAtRest() const
{
    return Harness::isMainMenuAtRest(game_.root());
}

std::optional<std::string> GameView::profile() const
{
    const Serializer& profiles = game_.root().getSerializer();
    // The name is only asked for when a current profile index exists; without one the result is
    // empty.
    if (const std::optional<std::uint32_t> current = profiles.getCurrentProfileIndex())
        return profiles.getProfileName(*current);
    return std::nullopt;
}

bool GameView::creditsShown() const
{
    return active<FsmStates::MenuStates::ActiveStates::Credits>(game_) != nullptr;
}

// An in-game dialog is named by its message's text id, a system dialog by its own name. The
// in-game one wins when both are open, the same order layout() uses, so the name and the layout
// belong to the same dialog.
std::optional<std::string> GameView::dialog() const
{
    if (const auto* open = active<FsmStates::IngameDialogOpen>(game_))
        return open->getMessage().getTextId();
    if (const auto* open = active<FsmStates::SystemDialogOpen>(game_))
        return open->getDialog().getName();
    return std::nullopt;
}

// Null means that the layout's state is not active or has no GUI to give; callers treat this as
// "not on screen".
const Gui::GuiManager* GameView::layout(Layout layout) const
{
    switch (layout)
    {
    case Layout::Menu:
        return Harness::menuScreenGui(game_.root());
    case Layout::Hud:
        if (const auto* hud = active<FsmStates::Hud>(game_))
            return &hud->getGui();
        return nullptr;
    case Layout::Dialog:
        if (const auto* open = active<FsmStates::IngameDialogOpen>(game_))
            return &open->getDialog().getGuiManager();
        if (const auto* open = active<FsmStates::SystemDialogOpen>(game_))
            return &open->getDialog().getGuiManager();
        return nullptr;
    case Layout::Cutscene:
        if (const auto* cutscene = active<FsmStates::CutsceneOpened>(game_))
            return cutscene->getGui();
        return nullptr;
    case Layout::Journal:
        // The managers are held by the Journal state but only count while JournalOpen is active.
        // The Journal lookup is used without a null check, so this relies on Journal being active
        // whenever JournalOpen is. Only the front manager is returned; the mode's own layouts are
        // searched by findWidget().
        if (active<FsmStates::JournalOpen>(game_))
            if (const auto* journal = active<FsmStates::Journal>(game_); !journal->getGuiManagers().empty())
                return &journal->getGuiManagers().front();
        return nullptr;
    case Layout::Tutorial:
        return tutorialLayout(game_);
    case Layout::Minigame:
        // The door's reset layout is the one a mini-game draws over its scene.
        if (const auto* door = active<FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::Puzzle>(game_))
            return &door->getResetGui();
        return nullptr;
    }
    // Each case above returns, so only a value without a case gets here.
    return nullptr;
}

// Searches the layout's main GUI first. For the journal a second search follows through the
// layouts of the current mode, since those are not part of the GUI that layout() returns. The
// widget found may be hidden; visibleWidget() checks that.
const Gui::Widget* GameView::findWidget(Layout which, const std::string& id) const
{
    const Gui::GuiManager* gui = layout(which);
    const CrcString key(id.c_str());
    if (Gui::Widget* widget = gui ? gui->getRootWidget().findWidget(key, false) : nullptr)
        return widget;
    // A null gui ends the search here too, so the journal lookups below only run while the journal
    // is open.
    if (which != Layout::Journal || !gui)
        return nullptr;
    // The screen of the mode shown, its topmost layout first.
    auto* journal = active<FsmStates::Journal>(game_);
    FsmStates::JournalMode* mode = journal->getMode(journal->getCurrentModeType());
    const Gui::Image* page = journal->getModeWidget(journal->getCurrentModeType());
    // A mode whose page is hidden is not searched, so widgets of a page not on screen are not
    // found.
    if (!mode || !page || !Harness::isShown(*page))
        return nullptr;
    const Gui::Widget* found = nullptr;
    mode->forEachGui([&](Gui::GuiManager& modeGui) {
        // A later hit replaces an earlier one, so with the same id in two layouts the one visited
        // last is returned.
        if (Gui::Widget* widget = modeGui.getRootWidget().findWidget(key, false))
            found = widget;
    });
    return found;
}

// The open modes are asked before the closed state; empty means that none of the four states is
// active, such as when no game runs.
std::optional<std::string> GameView::journalMode() const
{
    if (active<FsmStates::JournalOpenStates::Map>(game_))
        return "map";
    if (active<FsmStates::JournalOpenStates::Goals>(game_))
        return "goals";
    if (active<FsmStates::JournalOpenStates::Story>(game_))
        return "story";
    if (active<FsmStates::JournalClosed>(game_))
        return "closed";
    return std::nullopt;
}

// Pages count from 1 while the story index counts from 0, so index 0 gives page 1. Empty outside
// the story mode.
std::optional<int> GameView::journalPage() const
{
    if (!active<FsmStates::JournalOpenStates::Story>(game_))
        return std::nullopt;
    const auto* journal = active<FsmStates::Journal>(game_);
    const FsmStates::JournalModeStory& story = journal->getStoryMode();
    // The page built is the one the journal points at once the screen caught up.
    if (story.getShownIndex() != journal->getJournalModel().getCurrentStoryIndex())
        return std::nullopt;
    return int(story.getShownIndex()) + 1;
}

// Narrows findWidget() to widgets a player could use now: shown together with all their ancestors,
// and enabled if they are a button or check box. Other kinds of widget have no enabled check here.
const Gui::Widget* GameView::visibleWidget(Layout which, const std::string& id) const
{
    const Gui::Widget* widget = findWidget(which, id);
    if (!widget || !Harness::isShown(*widget))
        return nullptr;
    // The main menu's widgets are withheld while its buttons fade, even though they are already
    // visible by then. Without this a click could be sent before the menu takes it.
    if (which == Layout::Menu && menuScreen() == MenuScreen::Main && !mainMenuAtRest())
        return nullptr;
    if (const auto* button = dynamic_cast<const Gui::Button*>(widget); button && !button->isEnabled())
        return nullptr;
    if (const auto* box = dynamic_cast<const Gui::CheckBox*>(widget); box && !box->isEnabled())
        return nullptr;
    return widget;
}

// Collects the layouts' labels first, then the location's bubbles, the goal banner and the
// tooltips. The same text appears twice if two sources show it, as nothing is merged.
std::vector<std::wstring> GameView::visibleTexts() const
{
    std::vector<std::wstring> texts;
    for (Layout which : everyLayout)
        if (const Gui::GuiManager* gui = layout(which))
            for (const Gui::Widget* top : gui->getRootWidget().getChildren())
                addLabelTexts(*top, texts);
    if (const auto* bubble = active<States::BubbleStates::MouseReactive>(game_); bubble && bubble->isTextShown())
        texts.push_back(bubble->getText().getText());
    if (const auto* bubble = active<States::BubbleStates::FreeReactive>(game_))
        for (const auto& text : bubble->getTexts())
            texts.push_back(text.node_->getText());
    if (const auto* banner = active<States::BubbleStates::NewGoalNotification>(game_);
        banner && !banner->getTexts().empty())
    {
        // Only the front entry is shown under the header; the goals queued behind it are left out
        // until their turn.
        texts.push_back(banner->getHeader().getText());
        texts.push_back(banner->getTexts().front().node_->getText());
    }
    // Generic because the three tooltip states are different types. It accepts null, so a state
    // that is not active adds nothing.
    const auto addTooltip = [&](const auto* tooltip) {
        if (tooltip && tooltip->isShown())
            texts.push_back(tooltip->getText().getText());
    };
    addTooltip(active<FsmStates::TopmostBubbleStates::CursorTooltipAuto>(game_));
    addTooltip(active<FsmStates::TopmostBubbleStates::CursorTooltipReactive>(game_));
    addTooltip(active<FsmStates::TopmostBubbleStates::InventoryTooltip>(game_));
    return texts;
}

// Builds a text of several lines for messages about where the game stands. Parts whose state is
// not active are left out, while the location, layouts and profile lines are always written.
std::string GameView::describe() const
{
    std::string text = "location: " + (location().empty() ? std::string("(none)") : location()) +
                       ", section: " + (section().empty() ? std::string("(none)") : section()) + "\n";
    const FsmStates::Location* place = active<FsmStates::Location>(game_);
    if (Gamecore::Section* shown = place ? place->getCurrentSection() : nullptr; shown && shown->getExplore())
    {
        text += "objects:";
        shown->getExplore()->forEachObject([&](const Gamecore::Sections::ExploreObject& object) {
            const Gamecore::Sections::ExploreObjectState* state = object.getCurrentStateIfStable();
            // An entry reads as name=state, so an object "door" in state "open" gives "
            // door=open".
            text += " " + object.getName() + "=" + (state ? state->getName() : std::string("(changing)"));
        });
        text += "\n";
    }
    if (Gamecore::Model* game = model())
    {
        text += "inventory:";
        const Gamecore::Inventory& inventory = game->getInventory();
        for (std::size_t slot = 0; slot < inventory.getSlotCount(); ++slot)
            text += " " + inventory.getActiveItemName(slot) + "x" +
                    std::to_string(inventory.getActiveItemCount(slot).value_or(1));
        text += inventory.isEnabled() ? "\n" : " (bar disabled)\n";
    }
    if (const FsmStates::Gameplay* gameplay = active<FsmStates::Gameplay>(game_))
        for (const auto& item : gameplay->getPickedItems().getItems())
            text += "picture outside the bar: " + item->getItemName() + " (state " + std::to_string(item->getState()) +
                    ", mode " + std::to_string(item->getMode()) + ")\n";
    std::string shown;
    const std::pair<Layout, const char*> layouts[] = {{Layout::Menu, "menu"},       {Layout::Hud, "hud"},
                                                      {Layout::Dialog, "dialog"},   {Layout::Cutscene, "cutscene"},
                                                      {Layout::Journal, "journal"}, {Layout::Tutorial, "tutorial"}};
    // The mini-game layout is not in this list, so "none" can be printed while one is on screen.
    for (const auto& [which, name] : layouts)
        if (layout(which))
            shown += std::string(" ") + name;
    if (const std::optional<std::string> open = dialog())
        shown += " (dialog " + *open + ")";
    if (const std::optional<MenuScreen> screen = menuScreen())
        shown += " (menu " + std::string(menuScreenName(*screen)) + ")";
    text += "layouts:" + (shown.empty() ? std::string(" none") : shown) + "\n";
    text += "profile: " + profile().value_or("(none)") + "\n";
    return text;
}

// True from the moment a goal text is in the banner's list, whether or not it can be seen yet.
bool GameView::newGoalBannerQueued() const
{
    const auto* banner = active<States::BubbleStates::NewGoalNotification>(game_);
    return banner && !banner->getTexts().empty();
}

bool GameView::newGoalBannerShown() const
{
    const auto* banner = active<States::BubbleStates::NewGoalNotification>(game_);
    // Full opacity is required, so a banner at alpha 0.5 is queued but not yet shown.
    return banner && !banner->getTexts().empty() && banner->getTexts().front().node_->getAlpha() >= 1.0f;
}

// Looks at the automatic tooltip before the reactive one and returns the first that shows. The
// inventory tooltip is not considered here, though visibleTexts() includes it.
std::optional<std::wstring> GameView::cursorTooltip() const
{
    if (const auto* shown = active<FsmStates::TopmostBubbleStates::CursorTooltipAuto>(game_); shown && shown->isShown())
        return shown->getText().getText();
    if (const auto* shown = active<FsmStates::TopmostBubbleStates::CursorTooltipReactive>(game_);
        shown && shown->isShown())
        return shown->getText().getText();
    return std::nullopt;
}
}
