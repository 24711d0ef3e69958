/*
 * Runs one sample game for a whole suite of inventory bar tests and writes down, as text lines,
 * the events that reach a listening state. The suite copies the sample data, starts the game on
 * the copy and enters a new game once. Each test then shows the bar, works on it through the
 * helpers and hides it again. Game, inventory and recorded lines outlive a single test, so a reset
 * runs both before and after each one. Input and events show their results only once they are
 * processed or the game is stepped.
 */
#include "game/src/fsm/hud/tests/inventory_bar_support.h"

#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/state_registration.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace InventoryBar
{
namespace
{
// Nothing uses this object by name: constructing it at program start registers the probe, before
// the suite builds its game.
const Fini::StateRegistration<Probe> inventoryBarProbeRegistration;

const char* const plainItems[] = {"pebble_a", "pebble_b", "pebble_c", "pebble_d", "pebble_e"};

// A file that can't be opened gives an empty text, not an error.
std::string readText(const std::filesystem::path& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}
}

// The caller owns the folder and must keep it for as long as a game runs on it. The sample data
// itself stays unchanged.
std::unique_ptr<TemporaryFolder> copySampleData(const std::function<std::string(std::string)>& changeLayout)
{
    auto folder = std::make_unique<TemporaryFolder>();
    const std::filesystem::path resources = folder->path() / "resources";
    std::filesystem::copy(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources", resources,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path catalogue = resources / "inventory" / "inventory.xml";
    std::string items;
    // The added items differ in name only; they share the key's pictures and tooltip.
    for (const char* name : plainItems)
        items += std::string("  <item name=\"") + name +
                 "\"><inventory_image src=\"key.png\"/><usage_image src=\"key_use.png\"/>"
                 "<tooltip_text id=\"items/key\"/></item>\n";
    std::string changed = readText(catalogue);
    // The last closing tag is searched for, so the items land inside the root element. With no
    // such tag, insert throws std::out_of_range.
    changed.insert(changed.rfind("</inventory>"), items);
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // game reads it.
    std::ofstream(catalogue, std::ios::trunc) << changed;
    // An empty function leaves the layout as copied.
    if (changeLayout)
    {
        const std::filesystem::path layout = resources / "hud" / "common" / "layout.gui";
        const std::string text = changeLayout(readText(layout));
        std::ofstream(layout, std::ios::trunc) << text;
    }
    return folder;
}

// The pebbles exist only in a catalogue extended by copySampleData.
const std::vector<const char*> manyItems = {"rope",     "hook",     "key",      "grapple",  "velto_note",
                                            "pebble_a", "pebble_b", "pebble_c", "pebble_d", "pebble_e"};

// ---- probe ----

std::vector<std::string>& Probe::seen()
{
    static std::vector<std::string> lines;
    return lines;
}

void Probe::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Probe, GameplayEvents::PickInventoryItem, GameplayEvents::DropInventoryItem,
                       GameplayEvents::NonPickableInventoryItemClick, GameplayEvents::MouseEnterInventoryItem,
                       GameplayEvents::MouseLeaveInventoryItem, FsmEvents::Callbacks::InventoryScroll,
                       FsmEvents::Callbacks::InventoryOpening, FsmEvents::Callbacks::InventoryClosing,
                       FsmEvents::Callbacks::InventoryForceOpen, FsmEvents::Callbacks::InventoryForceClose>(desc);
}

// Returning unhandled keeps the probe a mere listener: it records the event without claiming it.
Fini::Result Probe::note(std::string line)
{
    seen().push_back(std::move(line));
    return Fini::Result::unhandled();
}

Fini::Result Probe::react(const GameplayEvents::PickInventoryItem& event)
{
    // Picking the rope gives "Pick rope", or "Pick rope from a place" when the event carries a
    // start position.
    return note("Pick " + event.itemName + (event.startPos ? " from a place" : ""));
}

Fini::Result Probe::react(const GameplayEvents::DropInventoryItem& event)
{
    return note(event.immediate ? "Drop at once" : "Drop");
}

Fini::Result Probe::react(const GameplayEvents::NonPickableInventoryItemClick& event)
{
    return note("NonPickable " + event.itemName);
}

Fini::Result Probe::react(const GameplayEvents::MouseEnterInventoryItem& event)
{
    return note("Enter " + event.itemName + " " + std::to_string(event.x) + "," + std::to_string(event.y) + " " +
                std::to_string(event.width) + "x" + std::to_string(event.height));
}

Fini::Result Probe::react(const GameplayEvents::MouseLeaveInventoryItem&)
{
    return note("Leave");
}

Fini::Result Probe::react(const FsmEvents::Callbacks::InventoryScroll& event)
{
    return note("Scroll " + std::to_string(event.steps));
}

// ---- fixture ----

std::unique_ptr<TemporaryFolder> BarTest::data_;
std::unique_ptr<GameHarness> BarTest::game_;

void BarTest::SetUpTestSuite()
{
    data_ = copySampleData();
    game_ = std::make_unique<GameHarness>(GameHarness::Options{.dataFolder = data_->path()});
    LocationPlay::enterNewGame(*game_);
}

void BarTest::TearDownTestSuite()
{
    // The game goes first because it runs on the data folder.
    game_.reset();
    data_.reset();
}

void BarTest::SetUp()
{
    ASSERT_NE(active<FsmStates::HudStates::Inventory>(game()), nullptr);
    inventory().setEnabled(true);
    inventory().setAutoHide(false);
    process(HudEvents::ShowInventory(true));
    game().step(LocationPlay::frame);
    ASSERT_NE(active<FsmStates::HudStates::InventoryOpen>(game()), nullptr);
    reset();
    // Cleared last, so the check in TearDown sees only messages logged from here on.
    game().log().clear();
}

void BarTest::TearDown()
{
    reset();
    process(HudEvents::HideInventory(true));
    game().step(LocationPlay::frame);
    // The yard's idle script, after a while without input, calls a function
    // that a later part brings.
    std::string errors;
    // A message on any of these four levels fails the test. Joining them into one text makes the
    // failure print each of them.
    for (int level = 0; level <= 3; ++level)
        for (const std::string& line : game().log().messagesAtLevel(level))
            if (line.find("/scenes/yard/idle.lua") == std::string::npos)
                errors += line + "\n";
    EXPECT_EQ(errors, "");
}

Gamecore::Inventory& BarTest::inventory()
{
    return Harness::gameState(game()).getModel().getInventory();
}

FsmStates::PickedInventoryItems& BarTest::pickedItems()
{
    return active<FsmStates::Gameplay>(game())->getPickedItems();
}

FsmStates::HudStates::Inventory& BarTest::bar()
{
    return *active<FsmStates::HudStates::Inventory>(game());
}

FsmStates::HudStates::InventoryOpen& BarTest::open()
{
    // Valid only while the bar is open; otherwise there is no such state to dereference.
    return *active<FsmStates::HudStates::InventoryOpen>(game());
}

void BarTest::give(const std::vector<const char*>& names)
{
    for (const char* name : names)
        EXPECT_TRUE(inventory().addItem(name)) << name;
    // One refresh after the loop covers all the names. A refused name fails the test but doesn't
    // stop the others from being added.
    process(HudEvents::RefreshInventory(false));
}

void BarTest::reset()
{
    // A carried item is dropped before the inventory is emptied, and the bar is refreshed only
    // after that, so it shows the empty inventory.
    process(GameplayEvents::DropInventoryItem(true));
    inventory().removeAllItems();
    inventory().setEnabled(true);
    inventory().setAutoHide(false);
    if (Gui::CheckBox* checkBox = bar().getAutoHideCheckBox())
        checkBox->setChecked(false);
    process(HudEvents::RefreshInventory(true));
    // The bar may be closed at this point, so the open state is looked up here and not taken from
    // open().
    if (FsmStates::HudStates::InventoryOpen* opened = active<FsmStates::HudStates::InventoryOpen>(game()))
        opened->getSection().animate(true, true);
    game().pushMouseMove(500, 300);
    game().step(LocationPlay::frame);
    // Must stay last: the drop above is itself an event the probe records, and its line would
    // otherwise count in the next test.
    Probe::seen().clear();
}

void BarTest::slideBarOut()
{
    // Switched off, the inventory keeps the open bar from showing itself again.
    inventory().setEnabled(false);
    bar().animate(false, false);
    // Time moves on by just 1/60 second, about 17 ms; a test that needs a later moment of the
    // slide steps further itself.
    game().step(1.0f / 60.0f);
}

float BarTest::hiderProgress()
{
    Gamecore::ReversibleAnimation* hider = bar().getHider();
    // Progress 0 means fully shown, so a missing hider gives -1 to stay distinct from it.
    return hider ? hider->getProgress() : -1.0f;
}

Gui::Widget* BarTest::findHudWidget(const char* id)
{
    Gui::Widget* widget = bar().getGui().getRootWidget().findWidget(CrcString(id), false);
    // The failure doesn't end the test, so callers must still check for null before using the
    // widget.
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

int BarTest::layoutX(const Gui::Widget& widget)
{
    return Harness::layoutPosition(widget).x;
}

int BarTest::layoutY(const Gui::Widget& widget)
{
    return Harness::layoutPosition(widget).y;
}

std::string BarTest::rectOf(const Gui::Widget& widget)
{
    return std::to_string(layoutX(widget)) + "," + std::to_string(layoutY(widget)) + " " +
           std::to_string(widget.getWidth()) + "x" + std::to_string(widget.getHeight());
}

void BarTest::hover(const Gui::Widget& widget)
{
    const auto [x, y] = Harness::middleOf(widget);
    // The move is only queued here; the step after it delivers it to the bar.
    game().pushMouseMove(x, y);
    game().step(LocationPlay::frame);
}

std::size_t BarTest::count(const char* line)
{
    // Only whole lines match: after "Pick rope from a place", counting "Pick rope" gives 0.
    return std::size_t(std::count(seen().begin(), seen().end(), line));
}
}
