#pragma once

#include <optional>
#include <string>

namespace Gamecore
{
class Inventory;
class InventoryItemCombo;

// What putting a newly found item into the inventory did.
struct InventoryAddition
{
    // The inventory changed; false when it refused (and logged why).
    bool changed = false;
    // The combination the new item made with one held, which then took that
    // item's slot; null when the new item went in by itself.
    const InventoryItemCombo* combo = nullptr;
};

// Puts a found item into the inventory. It combines with a held item that
// completes one of its combinations, unless the caller names that item as the
// one to replace: then it takes that item's slot. Otherwise it takes the
// named item's slot, or a new one.
InventoryAddition addFoundItem(Inventory& inventory, const std::string& itemName,
                               const std::optional<std::string>& itemNameToReplace);
}
