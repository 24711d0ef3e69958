// Items in hand in the sample game, played with the mouse: the yard's rope
// flies into the bar, the hook from the well turns it into the grapple, and
// the grapple carried to the attic's beam pulls the lens shard down; in
// development mode the I key opens the item selector, where a click gives
// the key. Until scripts can enable the bar the test turns the model's
// inventory switch on.
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/inventory_base.h"
#include "game/src/spec/hud/inventory.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/item_selector.h"
#include "game/src/fsm/location/item_selector_open.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace InventoryPlayTests
{
using LocationPlay::active;
using LocationPlay::gameState;
using LocationPlay::stepUntil;

Gamecore::Inventory& inventory(const GameHarness& game)
{
    return gameState(game).getModel().getInventory();
}

FsmStates::PickedInventoryItems& pickedItems(const GameHarness& game)
{
    return active<FsmStates::Gameplay>(game)->getPickedItems();
}

// The picture file the bar's slot shows, "" when it shows none.
std::string slotPicture(const FsmStates::HudStates::InventorySlot& slot)
{
    const TextureInst* texture = slot.getItem().getCore().getTexture();
    return slot.getItem().isVisible() && texture ? texture->getTextureResource().getName().text : "";
}

// The numbered slot showing the item's picture, none when no slot does.
std::optional<std::int32_t> slotShowing(const GameHarness& game, const std::string& picture)
{
    const FsmStates::HudStates::InventoryBase* bar = active<FsmStates::HudStates::Inventory>(game);
    if (!bar)
        return std::nullopt;
    for (const auto& [key, slot] : bar->getSlots())
        if (key >= 0 && slotPicture(slot) == picture)
            return key;
    return std::nullopt;
}

std::string stateOf(const GameHarness& game, const std::string& path)
{
    Gamecore::Model& model = gameState(game).getModel();
    const Gamecore::Sections::ExploreObject* object = model.getExploreObjectByPath(path, nullptr);
    const Gamecore::Sections::ExploreObjectState* state = object ? object->getCurrentStateIfStable() : nullptr;
    return state ? state->getName() : "?";
}

bool inSection(const GameHarness& game, const char* section)
{
    const std::optional<std::string>& current = gameState(game).getModel().getCurrentSectionName();
    return current && *current == section &&
           (active<FsmStates::LocationStates::Explore>(game) || active<FsmStates::LocationStates::MainExplore>(game));
}

// What the player sees of the inventory, for failure messages.
std::string describeInventory(const GameHarness& game)
{
    std::string text = "held:";
    const Gamecore::Inventory& items = inventory(game);
    for (std::size_t slot = 0; slot < items.getSlotCount(); ++slot)
        text += " " + items.getActiveItemName(slot);
    text += "; in flight: " + std::to_string(pickedItems(game).getItems().size()) + "; bar:";
    if (const FsmStates::HudStates::InventoryBase* bar = active<FsmStates::HudStates::Inventory>(game))
        for (const auto& [key, slot] : bar->getSlots())
            text += " " + std::to_string(key) + "=" + slotPicture(slot);
    else
        text += " none";
    return text;
}

bool landed(const GameHarness& game, const char* item, const std::string& picture)
{
    return inventory(game).hasItem(item) && pickedItems(game).getItems().empty() && slotShowing(game, picture);
}

TEST(InventoryPlay, RopeAndHookMakeTheGrappleThatPullsTheShardOffTheAtticBeam)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());
    inventory(game).setEnabled(true);
    Harness::post(game, GameplayEvents::InitHudSectionStates());
    game.log().clear();

    // The rope lies on the grass at (480, 620), 64 by 32.
    Harness::clickAt(game, 512, 636, 5);
    ASSERT_TRUE(stepUntil(game, [&] { return landed(game, "rope", "/inventory/rope"); }))
        << "the rope flew into the bar; " << describeInventory(game);
    EXPECT_EQ(stateOf(game, "yard.yard.rope"), "picked");

    // The well's rim, then inside the hook's bow at (196, 288) of the inset at (312, 184).
    Harness::clickAt(game, 260, 540, 5);
    ASSERT_TRUE(stepUntil(game, [&] { return inSection(game, "well"); }));
    Harness::clickAt(game, 312 + 196, 184 + 288, 5);
    ASSERT_TRUE(stepUntil(game, [&] { return landed(game, "grapple", "/inventory/grapple"); }))
        << "hook and rope became the grapple; " << describeInventory(game);
    EXPECT_FALSE(inventory(game).hasItem("rope"));
    EXPECT_FALSE(inventory(game).hasItem("hook"));

    Harness::post(game, LocationEvents::GotoLocation("attic", true, false));
    ASSERT_TRUE(
        stepUntil(game, [&] { return inSection(game, "attic") && stateOf(game, "attic.attic.beam") == "holding"; }));
    const std::optional<std::int32_t> grappleSlot = slotShowing(game, "/inventory/grapple");
    ASSERT_TRUE(grappleSlot);
    Harness::click(game, active<FsmStates::HudStates::Inventory>(game)->getSlots().at(*grappleSlot).getItem());
    ASSERT_TRUE(stepUntil(
        game, [&] { return pickedItems(game).getActiveItemName() == "grapple"; }, 20))
        << "the grapple is carried at the cursor; " << describeInventory(game);

    // The shard on the beam, 24 by 24 at (608, 116).
    Harness::clickAt(game, 620, 128, 5);
    ASSERT_TRUE(stepUntil(
        game, [&] { return stateOf(game, "attic.attic.shard") == "lying"; }, 50))
        << LocationPlay::errors(game);
    EXPECT_EQ(stateOf(game, "attic.attic.beam"), "empty");
    EXPECT_FALSE(inventory(game).hasItem("grapple")) << "the grapple stays up on the beam";
    EXPECT_EQ(LocationPlay::errors(game), "");
}

TEST(InventoryPlay, InDevelopmentModeTheIKeyOpensTheItemSelectorWhereAClickGivesTheKey)
{
    GameHarness game(GameHarness::Options{.words = {"/dev"}});
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(HasFatalFailure());
    game.log().clear();
    game.pushKey(true, SDL_SCANCODE_I);
    game.pushKey(false, SDL_SCANCODE_I);
    game.step(Harness::frame);
    const FsmStates::ItemSelector* selector = active<FsmStates::ItemSelector>(game);
    ASSERT_NE(active<FsmStates::ItemSelectorOpen>(game), nullptr);
    // In name order: grapple, hook, key, ...
    ASSERT_EQ(selector->getItems().at(2), "key");
    Harness::click(game, selector->getButton(2));
    EXPECT_TRUE(inventory(game).hasItem("key"));
    EXPECT_FLOAT_EQ(selector->getButton(2).getAlpha(), 0.5f) << "shown as held";
    EXPECT_EQ(LocationPlay::errors(game), "");
}
}
