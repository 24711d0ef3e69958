// Reads the bytes as "/inventory/inventory.xml", then adds, counts and
// removes every item the catalogue took; a few found items take the slots
// of others on the way.
#include "game/src/gamecore/fuzz/inventory_fuzz_support.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_addition.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = InventoryFuzz::setUp();
    (void)ready;

    InventoryFuzz::write("inventory.xml", data, size);
    Gamecore::Inventory inventory;
    std::vector<std::string> names;
    inventory.forEachItemDescription(
        [&names](const Gamecore::InventoryItemDescription& description) { names.push_back(description.getName()); });
    for (const std::string& name : names)
    {
        inventory.addItem(name);
        inventory.addItem(name);
        inventory.isItemAssembled(name);
    }
    constexpr std::size_t replacements = 4;
    for (std::size_t i = 1; i < std::min(names.size(), replacements + 1); ++i)
        Gamecore::addFoundItem(inventory, names[i], names[i - 1]);
    for (std::size_t slot = 0; slot < inventory.getSlotCount(); ++slot)
        inventory.getActiveItemDescription(slot);
    for (const std::string& name : names)
        inventory.removeItem(name, false);
    return 0;
}
