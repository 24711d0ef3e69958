/*
 * Takes in a found item in one of three ways: merging it with a held partner, putting it in a
 * named item's slot, or adding it.
 */
#include "game/src/gamecore/inventory_addition.h"

#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_combo.h"

#include "engine/internals/logger/logger.h"

namespace Gamecore
{
InventoryAddition addFoundItem(Inventory& inventory, const std::string& itemName,
                               const std::optional<std::string>& itemNameToReplace)
{
    InventoryAddition addition;
    if (const InventoryItemCombo* combo = inventory.findComboWithComponent(itemName))
    {
        const std::string& other = combo->getOtherComponent(itemName);
        // With no item named for replacement, the empty optional differs from any string, so
        // holding the partner is enough to combine.
        if (itemNameToReplace != other && inventory.hasItem(other))
        {
            ORB_LOG_INFO("Combining newly found item \"%s\" with \"%s\", result will be \"%s\"", itemName.c_str(),
                         other.c_str(), combo->getResult().c_str());
            ORB_CHECK(!combo || !itemNameToReplace);
            addition.combo = combo;
            // The found item itself is not added here; the result goes in where the partner was.
            addition.changed = inventory.replaceItem(other, combo->getResult());
            return addition;
        }
    }
    addition.changed =
        itemNameToReplace ? inventory.replaceItem(*itemNameToReplace, itemName) : inventory.addItem(itemName);
    return addition;
}
}
