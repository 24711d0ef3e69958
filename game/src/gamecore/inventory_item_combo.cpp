/*
 * Stores the names of a combination and tells, for either ingredient, which one completes it.
 */
#include "game/src/gamecore/inventory_item_combo.h"

#include "engine/internals/logger/logger.h"

#include <utility>

namespace Gamecore
{
InventoryItemCombo::InventoryItemCombo(std::string item1, std::string item2, std::string result)
    : item1_(std::move(item1)), item2_(std::move(item2)), result_(std::move(result))
{
}

const std::string& InventoryItemCombo::getOtherComponent(const std::string& name) const
{
    // item1_ is tested first, so a combination of two equal items returns that same name.
    if (name == item1_)
        return item2_;
    if (name == item2_)
        return item1_;
    ORB_NOENTRY();
    return item1_;
}
}
