// The inventory bar over the sample yard: what its slots show for the held
// items and the pictures in flight, its scrolling and the half cell it gives
// beyond either end, where it places arriving items, its auto-hide, and what
// clicks on it ask of the gameplay.
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/hud/inventory_open.h"
#include "game/src/fsm/hud/tests/inventory_bar_support.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_man.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace InventoryBar
{
namespace
{
using FsmStates::PickedInventoryItem;
using Lines = std::vector<std::string>;

// ---- refreshing the row ----

// What one slot shows; the frame only for the slots before and after the row.
struct SlotLook
{
    bool item;
    std::wstring count = L"";
    bool gray = false;
    std::optional<bool> frame = std::nullopt;
};

struct PictureInFlight
{
    const char* name;
    PickedInventoryItem::State state;
    PickedInventoryItem::Mode mode;
};

struct RefreshCase
{
    const char* name;
    std::vector<const char*> held;
    std::vector<PictureInFlight> flying;
    bool fullyOpen;
    std::int32_t firstVisible;
    std::map<std::int32_t, SlotLook> slots;
};

class BarRefreshTest : public BarTest
{
protected:
    static bool isGray(const InventorySlot& slot)
    {
        const boost::intrusive_ptr<Material> gray =
            MaterialMan::instance()->loadResource(FsmStates::HudStates::InventoryBase::grayMaterial);
        return slot.getItem().getCore().getMaterial() == gray.get();
    }
};

TEST_F(BarRefreshTest, SlotsShowTheHeldItemsAsTheirPicturesInFlightAllow)
{
    const PictureInFlight carriedRope{"rope", PickedInventoryItem::PIS_Held, PickedInventoryItem::PIM_Picked};
    const RefreshCase cases[] = {
        {"two items; the empty numbered slots keep their frames",
         {"rope", "hook"},
         {},
         true,
         0,
         {{-1, {false, L"", false, false}},
          {0, {true}},
          {1, {true}},
          {2, {false, L"", false, std::nullopt}},
          {6, {false, L"", false, false}}}},
        {"collectable with two of three", {"lens_shard", "lens_shard"}, {}, true, 0, {{0, {true, L"2/3"}}}},
        {"a collectable's newest piece still flying in",
         {"lens_shard", "lens_shard"},
         {{"lens_shard", PickedInventoryItem::PIS_FlyingToInventory, PickedInventoryItem::PIM_Found}},
         true,
         0,
         {{0, {true, L"1/3"}}}},
        {"a collectable's first piece flying in",
         {"lens_shard"},
         {{"lens_shard", PickedInventoryItem::PIS_FlyingToInventory, PickedInventoryItem::PIM_Found}},
         true,
         0,
         {{0, {false}}}},
        {"a found item flying in",
         {"rope", "hook"},
         {{"hook", PickedInventoryItem::PIS_FlyingToInventory, PickedInventoryItem::PIM_Found}},
         true,
         0,
         {{0, {true}}, {1, {false}}}},
        {"the carried item in gray", {"rope", "hook"}, {carriedRope}, true, 0, {{0, {true, L"", true}}, {1, {true}}}},
        {"a combination's part",
         {"rope", "hook"},
         {{"rope", PickedInventoryItem::PIS_FlyingToCombine, PickedInventoryItem::PIM_CombineComponent}},
         true,
         0,
         {{0, {false}}, {1, {true}}}},
        {"a replacement while the bar is fully open",
         {"rope"},
         {{"rope", PickedInventoryItem::PIS_FlyingToInventory, PickedInventoryItem::PIM_Replacement}},
         true,
         0,
         {{0, {true}}}},
        {"a replacement while the bar is still sliding in",
         {"rope"},
         {{"rope", PickedInventoryItem::PIS_FlyingToInventory, PickedInventoryItem::PIM_Replacement}},
         false,
         0,
         {{0, {false}}}},
        {"scrolled by one: the slots on either side show their neighbours",
         {manyItems.begin(), manyItems.begin() + 8},
         {},
         true,
         1,
         {{-1, {true, L"", false, true}}, {0, {true}}, {5, {true}}, {6, {true, L"", false, true}}}},
        {"scrolled to the end: nothing after the row",
         {manyItems.begin(), manyItems.begin() + 8},
         {},
         true,
         2,
         {{-1, {true, L"", false, true}}, {5, {true}}, {6, {false, L"", false, false}}}},
    };
    for (const RefreshCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        give(c.held);
        if (!c.fullyOpen)
            slideBarOut();
        for (const PictureInFlight& picture : c.flying)
            pickedItems().pickItem(picture.name, Vector3(512.0f, 384.0f, 0.0f), std::nullopt, picture.state,
                                   picture.mode);
        inventory().setFirstVisibleSlot(c.firstVisible);
        process(HudEvents::RefreshInventory(false));

        for (const auto& [key, look] : c.slots)
        {
            SCOPED_TRACE("slot " + std::to_string(key));
            const InventorySlot& slot = bar().getSlots().at(key);
            EXPECT_EQ(slot.getItem().isVisible(), look.item);
            if (look.item)
                EXPECT_EQ(slot.getCount().getText(), look.count);
            if (look.item)
                EXPECT_EQ(isGray(slot), look.gray);
            if (look.frame)
                EXPECT_EQ(slot.getFrame().isVisible(), *look.frame);
            else
                EXPECT_TRUE(slot.getFrame().isVisible()) << "a numbered slot keeps its frame";
        }
        reset();
    }
}

TEST_F(BarRefreshTest, AReplacementFadesOutAndAPictureComesBackOpaqueAtOnce)
{
    give({"rope"});
    pickedItems().pickItem("rope", Vector3(512.0f, 384.0f, 0.0f), std::nullopt,
                           PickedInventoryItem::PIS_FlyingToInventory, PickedInventoryItem::PIM_Replacement);
    process(HudEvents::RefreshInventory(false));
    const InventorySlot& slot = bar().getSlots().at(0);
    const float speed = game().root().getConfig().hud_.inventoryItemsReplaceFadeSpeed;
    ASSERT_GT(speed, 0.0f);
    // Half the fade's time: the picture is half gone, its count with it.
    game().step(0.25f / speed, 2);
    EXPECT_NEAR(slot.getOpacity(), 0.5f, 0.05f);
    game().step(1.0f / speed);
    EXPECT_EQ(slot.getOpacity(), 0.0f);

    process(GameplayEvents::DropInventoryItem(true));
    EXPECT_EQ(slot.getOpacity(), 1.0f) << "the refresh after the drop shows the picture again at once";
    EXPECT_TRUE(slot.getItem().isVisible());
}

// ---- scrolling ----

struct ScrollCase
{
    const char* name;
    int items;
    std::vector<float> requests;
    // Where the row comes to rest, in cells.
    std::int32_t restingCell;
    // The farthest the row went beyond its ends, in cells: left (negative) and right.
    float beyondLeft;
    float beyondRight;
};

TEST_F(BarTest, ScrollingRestsOnWholeCellsAndGivesHalfACellBeyondEitherEnd)
{
    const std::int32_t cell = game().root().getConfig().hud_.inventoryCellSize;
    const ScrollCase cases[] = {
        {"one cell right", 8, {1.0f}, 1, 0.0f, 0.0f},
        {"right to the end", 8, {1.0f, 1.0f}, 2, 0.0f, 0.0f},
        {"right beyond the end springs back", 8, {3.0f}, 2, 0.0f, 0.5f},
        {"left beyond the start springs back", 8, {-1.0f}, 0, -0.5f, 0.0f},
        {"a row shorter than the bar has no room", 3, {1.0f}, 0, 0.0f, 0.5f},
        {"right and back", 8, {1.0f, -1.0f}, 0, 0.0f, 0.0f},
    };
    for (const ScrollCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        give(std::vector<const char*>(manyItems.begin(), manyItems.begin() + c.items));
        float lowest = 0.0f;
        float highest = 0.0f;
        const float top = float(cell * std::max(0, c.items - bar().getVisibleSlotCount()));
        for (const float steps : c.requests)
        {
            bar().scroll(steps);
            for (int i = 0; i < 30; ++i)
            {
                game().step(1.0f / 60.0f);
                const float position = bar().getScroll().getPosition();
                lowest = std::min(lowest, position);
                highest = std::max(highest, position - top);
                // The row shifts by what the first visible item leaves over.
                const float offset = position - float(inventory().getFirstVisibleSlot() * cell);
                ASSERT_NEAR(bar().getSlotsGroup()->getX(), -offset, 1.0f) << "frame " << i;
            }
        }
        game().step(0.1f, 15);
        EXPECT_NEAR(bar().getScroll().getPosition(), float(c.restingCell * cell), 0.5f);
        EXPECT_EQ(inventory().getFirstVisibleSlot(), c.restingCell);
        EXPECT_EQ(bar().getSlotsGroup()->getX(), 0) << "at rest the row stands where the layout put it";
        // Half a cell is where the spring turns back; it may swing a little past.
        if (c.beyondLeft < 0.0f)
            EXPECT_LT(lowest, -0.5f * float(cell) + 1.0f);
        EXPECT_GT(lowest, -float(cell));
        if (c.beyondRight > 0.0f)
            EXPECT_GT(highest, 0.5f * float(cell) - 1.0f);
        EXPECT_LT(highest, float(cell));
        EXPECT_EQ(bar().getSlots().at(0).getItem().isVisible(), c.items > c.restingCell);
        reset();
    }
}

TEST_F(BarTest, AResetPutsTheFirstItemIntoTheFirstSlotWithTheSpringAtRest)
{
    give(manyItems);
    bar().scroll(2.0f);
    game().step(1.0f / 60.0f, 5);
    ASSERT_NE(bar().getScroll().getPosition(), 0.0f);

    process(HudEvents::RefreshInventory(true));
    EXPECT_EQ(bar().getScroll().getPosition(), 0.0f);
    EXPECT_EQ(bar().getScroll().getVelocity(), 0.0f);
    EXPECT_EQ(bar().getScroll().getTarget(), 0.0f);
    EXPECT_EQ(inventory().getFirstVisibleSlot(), 0);
    game().step(1.0f / 60.0f, 10);
    EXPECT_EQ(bar().getScroll().getPosition(), 0.0f);
}

// ---- placing arriving items ----

struct PlacementCase
{
    const char* name;
    std::int32_t firstVisible;
    const char* item;
    bool answered;
    bool startsScrolling;
    std::int32_t newFirst;
    std::int32_t slot;
};

TEST_F(BarTest, AnArrivingItemIsPlacedOnItsSlotAfterTheRowScrollsItIntoView)
{
    const std::int32_t cell = game().root().getConfig().hud_.inventoryCellSize;
    give(manyItems);
    const PlacementCase cases[] = {
        {"in view", 0, "hook", true, false, 0, 1},
        {"the last in view", 2, "pebble_c", true, false, 2, 5},
        {"left of the row becomes the first", 3, "hook", true, true, 1, 0},
        {"right of the row becomes the last", 0, "pebble_d", true, true, 3, 5},
        {"not held", 0, "lens_shard", false, false, 0, 0},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        inventory().setFirstVisibleSlot(c.firstVisible);
        std::optional<std::array<float, 3>> position{std::array<float, 3>{-1.0f, -1.0f, -1.0f}};
        bool startsScrolling = true;
        const HudEvents::PreparePosForInventoryItem query(c.item, &position, &startsScrolling);
        EXPECT_TRUE(process(query));
        EXPECT_EQ(startsScrolling, c.startsScrolling);
        EXPECT_EQ(position.has_value(), c.answered);
        if (c.answered)
        {
            const Gui::Widget& item = bar().getSlots().at(c.slot).getItem();
            EXPECT_EQ((*position)[0], float(layoutX(item)));
            EXPECT_EQ((*position)[1], float(layoutY(item)));
            EXPECT_EQ((*position)[2], 0.0f);
        }
        EXPECT_EQ(bar().getScroll().getTarget(), float(c.startsScrolling ? c.newFirst * cell : 0));
        process(HudEvents::RefreshInventory(true));
    }
}

// ---- auto-hide ----

TEST_F(BarTest, WithAutoHideTheBarLeavesOnceTheCursorHasLeftAndAWakeBringsItBack)
{
    const FsmConfigValues::Hud& config = game().root().getConfig().hud_;
    const FsmConfigValues::Rect& area = config.inventoryPanelActiveRect;
    give({"rope"});
    Gui::CheckBox* checkBox = bar().getAutoHideCheckBox();
    ASSERT_NE(checkBox, nullptr);
    Harness::click(game(), *checkBox);
    ASSERT_TRUE(inventory().isAutoHide());
    EXPECT_TRUE(checkBox->isChecked());
    EXPECT_EQ(hiderProgress(), 0.0f) << "switched on under the cursor, the bar stays";

    // Away from the bar: it waits its hide time, then slides out.
    game().pushMouseMove(500, 300);
    game().step(0.1f, int((config.inventoryPanelHideTime - 0.5f) / 0.1f));
    EXPECT_EQ(hiderProgress(), 0.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hiderProgress() == 1.0f; }, 40));
    EXPECT_EQ(count("Closing"), 1u);

    // The strip along the screen's edge calls it back, on its very edge too.
    game().pushMouseMove(area.left, area.top);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hiderProgress() == 0.0f; }, 40));
    EXPECT_EQ(count("Opening"), 1u);

    // An item flying home wakes it for the wake time, then it hides again.
    game().pushMouseMove(500, 300);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hiderProgress() == 1.0f; }, 80));
    process(HudEvents::ShowInventoryIfAutoHidden());
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hiderProgress() == 0.0f; }, 40));
    game().step(0.1f, int((config.inventoryPanelWakeFromAutohideTime + config.inventoryPanelHideTime - 1.0f) / 0.1f));
    EXPECT_EQ(hiderProgress(), 0.0f) << "awake, and then for the hide time";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hiderProgress() == 1.0f; }, 40));

    // Switched off away from the bar, it comes back at once.
    checkBox->onClick();
    EXPECT_FALSE(inventory().isAutoHide());
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return hiderProgress() == 0.0f; }, 40));
}

TEST_F(BarTest, AnOpenBarStaysHiddenWhileTheHudIsHiddenOrTheInventoryDisabled)
{
    give({"rope"});
    struct Case
    {
        const char* name;
        std::function<void()> hideBy;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"HUD hidden", [] { process(HudEvents::Hide(true)); }, [] { process(HudEvents::Show(true)); }},
        {"inventory disabled", [] { inventory().setEnabled(false); }, [] { inventory().setEnabled(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        process(HudEvents::HideInventory(true));
        c.hideBy();
        process(HudEvents::ShowInventory(true));
        game().step(LocationPlay::frame, 3);
        ASSERT_NE(active<FsmStates::HudStates::InventoryOpen>(game()), nullptr);
        EXPECT_EQ(hiderProgress(), 1.0f) << "on entry";
        process(HudEvents::ShowAllOpenSections(true));
        game().step(LocationPlay::frame, 3);
        EXPECT_EQ(hiderProgress(), 1.0f) << "on the HUD's show-all";
        c.undo();
        ASSERT_TRUE(LocationPlay::stepUntil(
            game(), [&] { return hiderProgress() == 0.0f; }, 40));
    }
}

// ---- the player's clicks ----

TEST_F(BarTest, ClicksOnSlotsPickPutBackOrReportTheItem)
{
    give({"rope", "velto_note"});
    const InventorySlot& rope = bar().getSlots().at(0);
    const InventorySlot& note = bar().getSlots().at(1);
    const InventorySlot& empty = bar().getSlots().at(2);

    hover(rope.getItem());
    EXPECT_EQ(seen(), (Lines{"Enter rope " + rectOf(rope.getItem())}));
    EXPECT_EQ(open().getHoveredItem(), "rope");
    Harness::click(game(), rope.getItem());
    EXPECT_EQ(seen(), (Lines{"Enter rope " + rectOf(rope.getItem()), "Leave", "Pick rope"}))
        << "picking forgets the hovered item first";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return pickedItems().hasHeldItem(); }, 10));

    Probe::seen().clear();
    Harness::click(game(), rope.getItem());
    EXPECT_EQ(seen(), (Lines{"Drop"})) << "a click on the carried item's slot puts it back";
    process(GameplayEvents::DropInventoryItem(true));

    Probe::seen().clear();
    Harness::click(game(), note.getItem());
    EXPECT_EQ(seen(), (Lines{"Enter velto_note " + rectOf(note.getItem()), "NonPickable velto_note"}));

    Probe::seen().clear();
    Harness::click(game(), empty.getFrame());
    EXPECT_EQ(seen(), (Lines{"Leave", "Drop"})) << "an empty slot's frame puts back what is carried";

    Probe::seen().clear();
    give({"hook", "key", "grapple", "pebble_a", "pebble_b", "pebble_c"});
    hover(rope.getItem());
    Harness::click(game(), *findHudWidget("scroll_right_button"));
    EXPECT_EQ(seen(), (Lines{"Enter rope " + rectOf(rope.getItem()), "Leave", "Scroll 1"}));
    EXPECT_EQ(bar().getScroll().getTarget(), float(game().root().getConfig().hud_.inventoryCellSize));
    Harness::click(game(), *findHudWidget("scroll_left_button"));
    EXPECT_EQ(bar().getScroll().getTarget(), 0.0f);
}

TEST_F(BarTest, ARightButtonReleaseDropsTheShownCarriedItemWhereverTheCursorIs)
{
    give({"rope"});
    struct Case
    {
        const char* name;
        bool carry;
        bool shown;
        Lines seen;
    };
    const Case cases[] = {
        {"carried and shown", true, true, {"Drop"}},
        {"carried but hidden", true, false, {}},
        {"nothing carried", false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.carry)
        {
            pickedItems().pickItem("rope", Vector3(500.0f, 300.0f, 0.0f), std::nullopt, PickedInventoryItem::PIS_Held,
                                   PickedInventoryItem::PIM_Picked);
            pickedItems().setCursorItemVisible(c.shown);
        }
        Probe::seen().clear();
        // Straight to the bar: the HUD reports every event of its own handled in the end.
        const HudEvents::MouseEvent release(FsmEvents::MouseEvent::RightRelease, 500, 300, 0, false);
        EXPECT_EQ(bar().dispatch(release).kind == Fini::Result::Kind::Handled, !c.seen.empty())
            << "taken from the location below";
        game().step(LocationPlay::frame);
        EXPECT_EQ(seen(), c.seen);
        process(GameplayEvents::DropInventoryItem(true));
    }
}

TEST_F(BarTest, ClosingTheBarDropsTheCarriedItemAtOnce)
{
    give({"rope"});
    for (const bool byAnotherPanel : {false, true})
    {
        SCOPED_TRACE(byAnotherPanel ? "another exclusive panel opens" : "its hide request");
        pickedItems().pickItem("rope", Vector3(500.0f, 300.0f, 0.0f), std::nullopt, PickedInventoryItem::PIS_Held,
                               PickedInventoryItem::PIM_Picked);
        Probe::seen().clear();
        if (byAnotherPanel)
            process(HudEvents::ShowPuzzle(true));
        else
            process(HudEvents::HideInventory(false));
        EXPECT_EQ(seen(), (Lines{"Drop at once", byAnotherPanel ? "ForceClose" : "Closing"}));
        EXPECT_FALSE(pickedItems().hasHeldItem());
        EXPECT_EQ(active<FsmStates::HudStates::InventoryOpen>(game()), nullptr);
        process(HudEvents::HidePuzzle(true));
        process(HudEvents::ShowInventory(true));
        game().step(LocationPlay::frame);
    }
}

TEST_F(BarTest, TheBarTakesADragThatStartsOnItAndAnswersWhetherItIsFullyOpen)
{
    const FsmConfigValues::Rect& area = game().root().getConfig().hud_.inventoryPanelActiveRect;
    const Gui::Widget& back = *findHudWidget("inventory_back");
    for (const auto& [x, y, taken] : {std::tuple{layoutX(back) + 4, layoutY(back) + 4, true},
                                      std::tuple{500, 300, false}, std::tuple{area.left, area.top, false}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        bool accepted = false;
        const FsmEvents::DragAndDrop drag(x, y, &accepted);
        EXPECT_EQ(open().react(HudEvents::DragAndDrop(&drag)).kind == Fini::Result::Kind::Handled, taken);
        EXPECT_EQ(accepted, taken);
    }

    bool fullyOpen = false;
    process(HudEvents::IsInventoryFullyOpen(&fullyOpen));
    EXPECT_TRUE(fullyOpen);
    process(HudEvents::HideInventory(false));
    game().step(LocationPlay::frame);
    process(HudEvents::IsInventoryFullyOpen(&fullyOpen));
    EXPECT_FALSE(fullyOpen) << "closed, the section answers no";
}

// ---- a layout that lacks parts ----

std::string without(std::string text, const std::string& part)
{
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos)
        text.replace(at, part.size(), "missing_" + part);
    return text;
}

TEST(BarLayoutTest, MissingWidgetsAreLoggedAndWithoutNumberedSlotsNoSlotIsOffered)
{
    // The first slot without its count: the numbered row ends before it.
    const std::unique_ptr<TemporaryFolder> data = copySampleData([](std::string layout) {
        return without(without(std::move(layout), "checkbox_autohide"), "inventory_slot_count_0");
    });
    GameHarness game(GameHarness::Options{.dataFolder = data->path()});
    ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game));
    for (const std::string& line : game.log().messagesAtLevel(LogLevel::Error))
        EXPECT_EQ(line, "FsmStates::HudStates::Inventory: checkbox \"checkbox_autohide\" not found!");
    EXPECT_TRUE(game.log().contains("checkbox \"checkbox_autohide\" not found!"));
    game.log().clear();

    auto* bar = active<FsmStates::HudStates::Inventory>(game);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getVisibleSlotCount(), 0);
    EXPECT_EQ(bar->getSlots().size(), 2u) << "the slots before and after the row";
    Gamecore::Inventory& inventory = Harness::gameState(game).getModel().getInventory();
    inventory.setEnabled(true);
    ASSERT_TRUE(inventory.addItem("rope"));
    game.root().getFsm().processEvent(HudEvents::ShowInventory(true));
    game.step(LocationPlay::frame);
    ASSERT_NE(active<FsmStates::HudStates::InventoryOpen>(game), nullptr);

    std::optional<std::array<float, 3>> position;
    bool startsScrolling = false;
    game.root().getFsm().processEvent(HudEvents::PreparePosForInventoryItem("rope", &position, &startsScrolling));
    EXPECT_FALSE(position.has_value());
    EXPECT_FALSE(startsScrolling);
    EXPECT_EQ(bar->getScroll().getTarget(), 0.0f);
    EXPECT_EQ(Harness::errors(game), "");
}
}
}
