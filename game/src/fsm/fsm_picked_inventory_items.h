#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/fsm_picked_inventory_item.h"
#include "game/src/fsm/gameplay_events.h"

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector3.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Scene2d;

namespace Gamecore
{
class Inventory;
class InventoryItemCombo;
}

namespace FsmStates
{
class GameBase;
class Gameplay;
class RootBase;

// The item pictures outside the inventory bar, drawn in a scene of their own
// above everything else: the item carried at the cursor, items flying into
// their slots, and the parts and the result of a combination. The scene fades
// out while the inventory may not be shown.
class PickedInventoryItems
{
public:
    using Item = PickedInventoryItem;

    explicit PickedInventoryItems(Gameplay& owner);
    ~PickedInventoryItems();
    PickedInventoryItems(const PickedInventoryItems&) = delete;
    PickedInventoryItems& operator=(const PickedInventoryItems&) = delete;

    void update(float dt);
    void render();

    Item* pickItem(const std::string& name, std::optional<Vector3> startPos,
                   std::optional<std::string> startPosItemName, Item::State startState, Item::Mode mode);
    // An addition changed the inventory; combo is the combination it made.
    void onItemAdded(const GameplayEvents::AddInventoryItem& event, const Gamecore::InventoryItemCombo* combo);
    void onItemRemoved(const GameplayEvents::RemoveInventoryItem& event);
    void onPickItem(const GameplayEvents::PickInventoryItem& event);
    void dropItems(bool immediately);
    void setCursor(const Item::Effect& effect);
    void clearCursor();
    void setCursorItemVisible(bool visible);
    void requestShowInventory();

    bool hasHeldItem() const;
    bool isHeldItemShown() const;
    // Whether a picture is on its way into the bar, or waits to set off.
    bool hasItemBoundForBar() const;
    std::optional<Item::State> getHeldItemState(const std::string& name) const;
    // PIM_Unknown when no picture has the name.
    Item::Mode getItemMode(const std::string& name) const;
    // The first item carried at the cursor.
    std::optional<std::string> getActiveItemName() const;

    Gameplay& getOwner() const { return owner_; }
    GameBase& getGame() const { return game_; }
    Gamecore::Inventory& getInventory() const;
    const FsmConfigValues::PickedItems& getConfig() const { return config_; }
    Scene2d& getScene() const { return *scene_; }
    const std::vector<std::unique_ptr<Item>>& getItems() const { return pickedItems_; }
    float getOpacity() const { return alpha_.current_.x; }

private:
    // Starts the members of every combination group together.
    void syncCombineItems();
    void updateResult(Item& result, float dt);
    void runFlyReactions();
    void startNextWaitingItem();
    void updateOpacity(bool canOpen, float dt);
    void refreshInventoryNow();
    float fadeSpeed() const;

    Gameplay& owner_;
    GameBase& game_;
    RootBase& root_;
    std::unique_ptr<Scene2d> scene_;
    const FsmConfigValues::PickedItems& config_;
    ValueChanger<Vector1> alpha_;
    bool forceAlphaApply_ = false;
    bool showInventoryPending_ = false;
    // Declared after the scene: items flag their pictures in it when they go.
    std::vector<std::unique_ptr<Item>> pickedItems_;
};
}
