#pragma once

#include "game/src/gamecore/inventory_item_combo.h"
#include "game/src/gamecore/inventory_item_description.h"

#include "engine/externals/rs/resource_update_callback.h"
#include "engine/internals/serialize/serializable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
// The player's inventory in a game in progress: the item catalogue and the
// combinations read from the two inventory files, the held items in slot
// order with the units of collectable items, every item ever held, the item
// fly reactions and the inventory bar's settings.
class Inventory : public ResourceUpdateCallback, public Serializable
{
public:
    static constexpr const char* inventoryFile = "/inventory/inventory.xml";
    static constexpr const char* combinationsFile = "/inventory/combinations.xml";

    // A held item; a collectable item's slot counts its units.
    struct ActiveItem final : public Serializable
    {
        std::string name_;
        std::optional<std::uint32_t> currentCount_;

        void serialize(SerializeArchive& arc) override;
    };

    // What the gameplay does when an item flies to the inventory; one per item.
    struct ItemFlyReaction final : public Serializable
    {
        std::string itemName_;
        std::string reaction_;

        void serialize(SerializeArchive& arc) override;
    };

    // Reads both files.
    Inventory();

    // None, logged, when the catalogue lacks the name.
    const InventoryItemDescription* getItemDescription(const std::string& name) const;
    // The default description, logged, when the catalogue lacks the name.
    const InventoryItemDescription& getItemDescriptionOrDefault(const std::string& name) const;
    // In name order.
    void forEachItemDescription(const std::function<void(const InventoryItemDescription&)>& visitor) const;

    // Puts the item into a new last slot, or adds a unit of a collectable item.
    bool addItem(const std::string& name);
    // Takes one unit of a collectable item, or all of them with removeAll, or the item.
    bool removeItem(const std::string& name, bool removeAll);
    // The new item takes the old item's slot, with one unit when it is collectable.
    bool replaceItem(const std::string& itemNameOld, const std::string& itemNameNew);
    // Empties every slot; the ever-added list, fly reactions and settings stay.
    void removeAllItems() { activeItems_.clear(); }

    bool hasItem(const std::string& name) const;
    bool wasItemEverAdded(const std::string& name) const;
    // Held, and with all its units when it is collectable.
    bool isItemAssembled(const std::string& name) const;

    std::size_t getSlotCount() const { return activeItems_.size(); }
    const std::string& getActiveItemName(std::size_t index) const;
    const std::optional<std::uint32_t>& getActiveItemCount(std::size_t index) const;
    const InventoryItemDescription& getActiveItemDescription(std::size_t index) const;

    void addItemFlyReaction(const std::string& itemName, const std::string& reaction);
    void removeItemFlyReaction(const std::string& itemName);
    std::size_t getItemFlyReactionCount() const { return itemFlyReactions_.size(); }
    void getItemFlyReaction(std::size_t index, std::string& itemName, std::string& reaction) const;

    // The first combination, in file order, with the item as a component, or whose result it is.
    const InventoryItemCombo* findComboWithComponent(const std::string& name) const;
    const InventoryItemCombo* findComboByResult(const std::string& name) const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The inventory bar's scroll position and auto-hide check box, kept with the game.
    std::int32_t getFirstVisibleSlot() const { return firstVisibleSlot_; }
    void setFirstVisibleSlot(std::int32_t slot) { firstVisibleSlot_ = slot; }
    bool isAutoHide() const { return autoHide_; }
    void setAutoHide(bool autoHide) { autoHide_ = autoHide; }

    // Reads the changed file again; held items and everything saved stay.
    void resourceChanged(const std::string& path) override;

    // The catalogue and the combinations are not saved: they come from the files.
    void serialize(SerializeArchive& arc) override;

private:
    void loadInventoryConfig();
    void loadCombinationsConfig();
    // Appends the combination unless the file may not have it.
    void addCombo(InventoryItemCombo combo);

    std::vector<ActiveItem>::iterator findActiveItem(const std::string& name);
    std::vector<ActiveItem>::const_iterator findActiveItem(const std::string& name) const;
    void rememberAdded(const std::string& name);

    bool enabled_ = false;
    std::map<std::string, InventoryItemDescription> descriptions_;
    std::vector<ActiveItem> activeItems_;
    std::vector<std::string> everAddedItems_;
    std::int32_t firstVisibleSlot_ = 0;
    bool autoHide_ = false;
    std::vector<ItemFlyReaction> itemFlyReactions_;
    std::vector<InventoryItemCombo> combos_;
};
}
