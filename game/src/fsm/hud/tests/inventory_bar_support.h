#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/inventory_base.h"
#include "game/src/fsm/hud/inventory_open.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/hud/inventory.h"

#include "fini/state_impl.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gamecore
{
class Inventory;
}

namespace Gui
{
class Widget;
}

namespace FsmStates
{
class PickedInventoryItems;
}

// The inventory bar in the running game over the sample yard.
namespace InventoryBar
{
using FsmStates::HudStates::InventorySlot;
using LocationPlay::active;

// Beside the location in the gameplay state: notes what the bar asks of the
// gameplay and tells the interface sounds, one line each.
class Probe : public Fini::DefaultState<FsmStates::Gameplay, Probe, FsmStates::Gameplay::regionCount + 1>
{
public:
    static std::vector<std::string>& seen();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::PickInventoryItem& event);
    Fini::Result react(const GameplayEvents::DropInventoryItem& event);
    Fini::Result react(const GameplayEvents::NonPickableInventoryItemClick& event);
    Fini::Result react(const GameplayEvents::MouseEnterInventoryItem& event);
    Fini::Result react(const GameplayEvents::MouseLeaveInventoryItem& event);
    Fini::Result react(const FsmEvents::Callbacks::InventoryScroll& event);
    Fini::Result react(const FsmEvents::Callbacks::InventoryOpening&) { return note("Opening"); }
    Fini::Result react(const FsmEvents::Callbacks::InventoryClosing&) { return note("Closing"); }
    Fini::Result react(const FsmEvents::Callbacks::InventoryForceOpen&) { return note("ForceOpen"); }
    Fini::Result react(const FsmEvents::Callbacks::InventoryForceClose&) { return note("ForceClose"); }

private:
    static Fini::Result note(std::string line);
};

// A copy of the sample data whose catalogue adds the plain items of
// manyItems, with the HUD's layout changed when a change is given.
std::unique_ptr<TemporaryFolder> copySampleData(const std::function<std::string(std::string)>& changeLayout = {});

// Held items enough for the row to scroll: the sample's six, then plain ones
// that the copied catalogue adds.
extern const std::vector<const char*> manyItems;

// One game for the whole suite, on a copy of the sample data with the plain
// items added, the inventory switched on and the bar open with nothing in it.
class BarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static GameHarness& game() { return *game_; }
    static Gamecore::Inventory& inventory();
    static FsmStates::PickedInventoryItems& pickedItems();
    static FsmStates::HudStates::Inventory& bar();
    static FsmStates::HudStates::InventoryOpen& open();

    template <class E>
    static bool process(const E& event)
    {
        game().root().getFsm().processEvent(event);
        return event.isHandled();
    }

    // Puts the items into the inventory, in order, and refreshes the bar.
    static void give(const std::vector<const char*>& names);
    // Nothing held, carried or flying; the row at its start and the bar fully shown.
    static void reset();
    // Starts the bar's hider toward hidden, one frame along.
    static void slideBarOut();
    static float hiderProgress();

    static Gui::Widget* findHudWidget(const char* id);
    // The widget's place in the layout: its position summed with its ancestors'.
    static int layoutX(const Gui::Widget& widget);
    static int layoutY(const Gui::Widget& widget);
    static std::string rectOf(const Gui::Widget& widget);
    // The cursor over the middle of the widget, as the player moves it.
    static void hover(const Gui::Widget& widget);

    static const std::vector<std::string>& seen() { return Probe::seen(); }
    static std::size_t count(const char* line);

private:
    static std::unique_ptr<TemporaryFolder> data_;
    static std::unique_ptr<GameHarness> game_;
};
}
