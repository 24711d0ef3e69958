/*
 * Turns an "item" XML element into a catalogue entry, or supplies a fixed placeholder entry.
 * Whatever an item must have is fetched through checked lookups, so an incomplete element ends in
 * an exception, while absent optional parts keep the defaults set in the class. Two local helpers
 * resolve pictures and points for read().
 */
#include "game/src/gamecore/inventory_item_description.h"

#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

namespace Gamecore
{
namespace
{
std::string readPicture(const TiXmlElement& item, const char* childName, const char* filePath)
{
    const TiXmlElement* child = TiXmlExt::getFirstChildChecked(&item, childName);
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(child, "src"), filePath);
}

// Both coordinates must be there; one that does not convert is only logged and stays.
void readPoint(const TiXmlElement& item, const char* childName, Vector2& point)
{
    const TiXmlElement* child = item.FirstChildElement(childName);
    // The point is optional: without the element, the caller's value stays as it was.
    if (!child)
        return;
    const char* x = TiXmlExt::attributeTextChecked(child, "x");
    const char* y = TiXmlExt::attributeTextChecked(child, "y");
    TiXmlExt::convert(x, point.x);
    TiXmlExt::convert(y, point.y);
}
}

const InventoryItemDescription& InventoryItemDescription::getDefault()
{
    // Built once, on first use, and shared afterwards. The lambda can use the private constructor
    // and fields because it stands inside a member function.
    static const InventoryItemDescription description = [] {
        InventoryItemDescription made;
        made.name_ = "NOT_FOUND_ITEM!!!";
        made.inventoryImage_ = made.name_;
        made.usageImage_ = made.name_;
        return made;
    }();
    return description;
}

InventoryItemDescription InventoryItemDescription::read(const TiXmlElement& item, const char* filePath)
{
    InventoryItemDescription description;
    description.name_ = TiXmlExt::attributeTextChecked(&item, "name");
    if (const char* pickable = TiXmlExt::attributeText(&item, "pickable"))
        TiXmlExt::convert(pickable, description.pickable_);
    description.inventoryImage_ = readPicture(item, "inventory_image", filePath);
    description.usageImage_ = readPicture(item, "usage_image", filePath);
    description.tooltipText_ =
        CrcString(TiXmlExt::attributeTextChecked(TiXmlExt::getFirstChildChecked(&item, "tooltip_text"), "id"));
    readPoint(item, "usage_pivot", description.usagePivot_);
    readPoint(item, "usage_inventory_offset", description.usageInventoryOffset_);
    if (const TiXmlElement* tooltipImage = item.FirstChildElement("tooltip_image"))
    {
        const char* src = TiXmlExt::attributeText(tooltipImage, "src");
        // An empty src counts as no picture, so tooltipImage_ stays empty, which is how
        // getTooltipImage() reports that.
        if (src && *src)
            description.tooltipImage_ = makeAbsoluteResourcePath(src, filePath);
    }
    if (const char* maxCountText = TiXmlExt::attributeText(&item, "max_count"))
    {
        // Converted into a local first: text that does not convert leaves maxCount_ unset, so the
        // item does not become collectable.
        unsigned int maxCount = 0;
        if (TiXmlExt::convert(maxCountText, maxCount))
            description.maxCount_ = maxCount;
    }
    return description;
}
}
