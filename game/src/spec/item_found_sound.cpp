/*
 * Picks the sound for a found item by testing the cases in a fixed order, and lists the same paths
 * for loading ahead.
 */
#include "game/src/spec/item_found_sound.h"

#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_item_description.h"

namespace FsmStates
{
namespace
{
constexpr const char* complexItemSound = "sound/sfx/ui/sfx_item_found_complex";
constexpr const char* clueSound = "sound/sfx/ui/sfx_clue_found";
constexpr const char* itemSound = "sound/sfx/ui/sfx_item_found";
}

// Has to hold each path chooseItemFoundSound() can return, so a new case there needs an entry
// here.
const std::array<const char*, 3> itemFoundSounds{complexItemSound, clueSound, itemSound};

const char* chooseItemFoundSound(const Gamecore::Inventory& inventory, const std::string& itemName, bool combined)
{
    const Gamecore::InventoryItemDescription& description = inventory.getItemDescriptionOrDefault(itemName);
    // A plain item held counts as assembled too; only a collection completes.
    if (combined || (description.getMaxCount() && inventory.isItemAssembled(itemName)))
        return complexItemSound;
    // Reached only when the case above fails, so a completed collection with a picture still gets
    // the complex sound.
    if (!description.getTooltipImage().empty())
        return clueSound;
    return itemSound;
}
}
