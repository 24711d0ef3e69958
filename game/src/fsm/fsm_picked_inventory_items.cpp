#include "fsm/fsm_picked_inventory_items.h"

namespace FsmStates
{
void PickedInventoryItems::update(float) {}

void PickedInventoryItems::render() {}

void PickedInventoryItems::requestShowInventory() {}

void PickedInventoryItems::onItemAdded(const GameplayEvents::AddInventoryItem& event,
                                       const Gamecore::InventoryItemCombo*)
{
    // A replacement of the held item stays at the cursor.
    if (heldItem_ && event.itemNameToReplace == heldItem_)
        heldItem_ = event.itemName;
}

void PickedInventoryItems::onItemRemoved(const GameplayEvents::RemoveInventoryItem& event)
{
    if (heldItem_ == event.itemName)
        heldItem_.reset();
}

void PickedInventoryItems::onPickItem(const GameplayEvents::PickInventoryItem& event)
{
    heldItem_ = event.itemName;
}

void PickedInventoryItems::dropItems(bool)
{
    heldItem_.reset();
}

void PickedInventoryItems::setCursor(const boost::intrusive_ptr<AnimationSet<SceneNode>>&) {}

void PickedInventoryItems::clearCursor() {}

void PickedInventoryItems::setCursorItemVisible(bool) {}
}
