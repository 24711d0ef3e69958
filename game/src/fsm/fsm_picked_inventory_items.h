#pragma once

#include "fsm/gameplay_events.h"

#include <boost/intrusive_ptr.hpp>

#include <optional>
#include <string>

template <class Node>
class AnimationSet;
class SceneNode;

namespace Gamecore
{
class InventoryItemCombo;
}

namespace FsmStates
{
// The items carried between the scene and the inventory bar. So far it only
// remembers the item held at the cursor; the flights come later.
class PickedInventoryItems
{
public:
    // The cursor holds an item.
    bool hasHeldItem() const { return heldItem_.has_value(); }
    // The name of the item held at the cursor, if any.
    const std::optional<std::string>& getActiveItemName() const { return heldItem_; }

    void update(float dt);
    void render();
    void requestShowInventory();
    // An addition changed the inventory; combo is the combination it made.
    void onItemAdded(const GameplayEvents::AddInventoryItem& event, const Gamecore::InventoryItemCombo* combo);
    void onItemRemoved(const GameplayEvents::RemoveInventoryItem& event);
    void onPickItem(const GameplayEvents::PickInventoryItem& event);
    void dropItems(bool immediately);
    void setCursor(const boost::intrusive_ptr<AnimationSet<SceneNode>>& effect);
    void clearCursor();
    void setCursorItemVisible(bool visible);

private:
    std::optional<std::string> heldItem_;
};
}
