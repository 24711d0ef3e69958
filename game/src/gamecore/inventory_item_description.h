#pragma once

#include "engine/internals/math/vector2.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <optional>
#include <string>

class TiXmlElement;

namespace Gamecore
{
// One item of the inventory's catalogue, as an "item" element describes it.
class InventoryItemDescription
{
public:
    // The process-wide stand-in for items the catalogue lacks.
    static const InventoryItemDescription& getDefault();

    // Throws a TiXmlExt::Exception when a required element or attribute is
    // missing; picture paths are made absolute against filePath.
    static InventoryItemDescription read(const TiXmlElement& item, const char* filePath);

    const std::string& getName() const { return name_; }
    bool isPickable() const { return pickable_; }
    const std::string& getInventoryImage() const { return inventoryImage_; }
    const std::string& getUsageImage() const { return usageImage_; }
    const Vector2& getUsagePivot() const { return usagePivot_; }
    const Vector2& getUsageInventoryOffset() const { return usageInventoryOffset_; }
    const CrcString& getTooltipText() const { return tooltipText_; }
    // Empty when the item has no tooltip picture.
    const std::string& getTooltipImage() const { return tooltipImage_; }
    // Items with a max count are collectable: a slot counts their units.
    const std::optional<std::uint32_t>& getMaxCount() const { return maxCount_; }

private:
    InventoryItemDescription() = default;

    std::string name_;
    bool pickable_ = true;
    std::string inventoryImage_;
    std::string usageImage_;
    Vector2 usagePivot_;
    Vector2 usageInventoryOffset_;
    CrcString tooltipText_{""};
    std::string tooltipImage_;
    std::optional<std::uint32_t> maxCount_;
};
}
