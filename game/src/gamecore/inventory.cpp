/*
 * Holds items in ordered slots and checks each change to them against a catalogue read from XML.
 * The constructor loads the catalogue and the combinations, and a changed file is loaded again
 * without touching the slots, so a slot may name an item the catalogue no longer has. Adding,
 * removing and replacing look the name up in the catalogue first, since its maximum count decides
 * whether a slot counts units, and then search the slots by name. A refused change is logged,
 * returns false and leaves the slots as they were.
 */
#include "game/src/gamecore/inventory.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>

namespace Gamecore
{
namespace
{
// typeid on a reference gives the object's dynamic class, so log lines name a derived class where
// there is one. During the constructor's loads it is still Inventory, because a derived part does
// not exist yet.
std::string className(const Inventory& inventory)
{
    return boost::core::demangle(typeid(inventory).name());
}

// The document's top element, which must have that tag.
const TiXmlElement& topElement(const TiXmlDocument& document, const char* tag)
{
    // An empty document has no root element, and is treated like one with the wrong tag. Both
    // loaders call this inside their try block.
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != tag)
    {
        ORB_LOG_ERROR("top element <%s> not found", tag);
        throw TiXmlExt::ElementException("document", tag);
    }
    return *root;
}
}

void Inventory::ActiveItem::serialize(SerializeArchive& arc)
{
    arc % name_;
    // The count is stored as an optional, so a slot without a count stays distinct from one
    // holding a number.
    serializeOptional(arc, currentCount_);
}

void Inventory::ItemFlyReaction::serialize(SerializeArchive& arc)
{
    arc % itemName_ % reaction_;
}

Inventory::Inventory()
{
    // Neither load uses the other's result, and a file that can't be loaded leaves its own list
    // empty.
    loadInventoryConfig();
    loadCombinationsConfig();
}

// The pointer leads into the catalogue map, so it must not be kept across a reload, which clears
// the map.
const InventoryItemDescription* Inventory::getItemDescription(const std::string& name) const
{
    const auto found = descriptions_.find(name);
    if (found == descriptions_.end())
    {
        ORB_LOG_ERROR("%s::getItem: item description \"%s\" not found!", className(*this).c_str(), name.c_str());
        return nullptr;
    }
    return &found->second;
}

const InventoryItemDescription& Inventory::getItemDescriptionOrDefault(const std::string& name) const
{
    const InventoryItemDescription* description = getItemDescription(name);
    return description ? *description : InventoryItemDescription::getDefault();
}

void Inventory::forEachItemDescription(const std::function<void(const InventoryItemDescription&)>& visitor) const
{
    // The visitor must not cause a catalogue reload, as that would clear the map during this loop.
    for (const auto& [name, description] : descriptions_)
        visitor(description);
}

// A collectable slot without a count (an old or edited save) counts as one
// unit throughout.
bool Inventory::addItem(const std::string& name)
{
    const InventoryItemDescription* description = getItemDescription(name);
    if (!description)
        return false;
    // Having a maximum count is what makes an item collectable; without one, a second copy is
    // refused.
    const auto& maxCount = description->getMaxCount();
    const auto foundItem = findActiveItem(name);
    if (foundItem != activeItems_.end())
    {
        if (!maxCount)
        {
            ORB_LOG_ERROR("%s::addItem: inventory item %s already present", className(*this).c_str(), name.c_str());
            return false;
        }
        ORB_CHECK(foundItem->currentCount_);
        const std::uint32_t count = foundItem->currentCount_.value_or(1);
        // With a maximum of 3, the first call makes a slot with 1 unit, the next two raise it to 2
        // and 3, and a fourth is refused.
        if (count >= *maxCount)
        {
            ORB_LOG_ERROR("%s::addItem cant increment count due to current count is on maximum for item [%s]!!",
                          className(*this).c_str(), name.c_str());
            return false;
        }
        foundItem->currentCount_ = count + 1;
        return true;
    }
    ActiveItem added;
    added.name_ = name;
    if (maxCount)
        added.currentCount_ = 1;
    activeItems_.push_back(std::move(added));
    // Only a new slot needs this; a further unit belongs to a name recorded when its slot was
    // made.
    rememberAdded(name);
    return true;
}

bool Inventory::removeItem(const std::string& name, bool removeAll)
{
    const InventoryItemDescription* description = getItemDescription(name);
    if (!description)
        return false;
    const auto found = findActiveItem(name);
    if (found == activeItems_.end())
    {
        ORB_LOG_ERROR("%s::removeItem '%s' failed. There is no such item in inventory.", className(*this).c_str(),
                      name.c_str());
        return false;
    }
    const std::size_t foundItem = static_cast<std::size_t>(found - activeItems_.begin());
    if (description->getMaxCount())
    {
        ORB_CHECK(activeItems_[foundItem].currentCount_);
        const std::uint32_t units = activeItems_[foundItem].currentCount_.value_or(1);
        // A slot of 3 units goes to 2, then 1, and the next removal falls through to the erase
        // below. With removeAll the erase happens at once, whatever the count.
        if (units > 1 && !removeAll)
        {
            activeItems_[foundItem].currentCount_ = units - 1;
            return true;
        }
    }
    // Later slots move down by one, so slot indices obtained before this call may now mean other
    // items.
    activeItems_.erase(found);
    return true;
}

bool Inventory::replaceItem(const std::string& itemNameOld, const std::string& itemNameNew)
{
    ORB_CHECK(itemNameOld != itemNameNew);
    // Both names are looked up before either result is tested, so two unknown names are both
    // logged.
    const InventoryItemDescription* oldDescription = getItemDescription(itemNameOld);
    const InventoryItemDescription* newDescription = getItemDescription(itemNameNew);
    if (!oldDescription || !newDescription)
        return false;
    const auto found = findActiveItem(itemNameOld);
    const auto heldNew = findActiveItem(itemNameNew);
    // Refusing a new item that is already held keeps each name in at most one slot. The comparison
    // with found lets an item's own slot pass when both names are the same.
    if (heldNew != activeItems_.end() && heldNew != found)
    {
        ORB_LOG_ERROR("%s::replaceItem failed. Item \"%s\" is already in inventory.", className(*this).c_str(),
                      itemNameNew.c_str());
        return false;
    }
    if (found == activeItems_.end())
    {
        ORB_LOG_ERROR("%s::replaceItem failed. Item \"%s\" is not in inventory.", className(*this).c_str(),
                      itemNameOld.c_str());
        return false;
    }
    const std::size_t foundItem = static_cast<std::size_t>(found - activeItems_.begin());
    if (oldDescription->getMaxCount())
    {
        ORB_CHECK(activeItems_[foundItem].currentCount_);
        if (activeItems_[foundItem].currentCount_.value_or(1) > 1)
            ORB_LOG_WARNING("%s::replaceItem: replacing multiple instances of \"%s\" with one instance of \"%s\"!",
                            className(*this).c_str(), itemNameOld.c_str(), itemNameNew.c_str());
    }
    // The slot is rewritten in place, so its index and the order of the others don't change.
    rememberAdded(itemNameNew);
    activeItems_[foundItem].name_ = itemNameNew;
    // The old count is cleared first, so that a plain item taking over a collectable item's slot
    // does not inherit its units.
    activeItems_[foundItem].currentCount_.reset();
    if (newDescription->getMaxCount())
        activeItems_[foundItem].currentCount_ = 1;
    return true;
}

bool Inventory::hasItem(const std::string& name) const
{
    // Called only to log a name the catalogue lacks; the answer comes from the slots alone.
    getItemDescription(name);
    return findActiveItem(name) != activeItems_.end();
}

bool Inventory::wasItemEverAdded(const std::string& name) const
{
    // As in hasItem, the lookup serves only the log. Removing an item does not change this answer.
    getItemDescription(name);
    return std::find(everAddedItems_.begin(), everAddedItems_.end(), name) != everAddedItems_.end();
}

bool Inventory::isItemAssembled(const std::string& name) const
{
    const InventoryItemDescription* desc = getItemDescription(name);
    if (!desc)
        return false;
    const auto foundItem = findActiveItem(name);
    if (foundItem == activeItems_.end())
        return false;
    // A slot has a count exactly when its item is collectable.
    if (!foundItem->currentCount_)
        ORB_CHECK(!desc->getMaxCount());
    else
        ORB_CHECK(desc->getMaxCount());
    const auto& maxCount = desc->getMaxCount();
    if (!maxCount)
        return true;
    // With a maximum of 3, a slot of 2 units is not assembled and a slot of 3 is.
    return foundItem->currentCount_.value_or(1) == *maxCount;
}

// The index must be below getSlotCount(). The reference leads into the slot, so it must not be
// used after slots are added or removed.
const std::string& Inventory::getActiveItemName(std::size_t index) const
{
    ORB_CHECK(index < activeItems_.size());
    return activeItems_[index].name_;
}

// Empty for an item that is not collectable, so callers must test it before reading a number.
const std::optional<std::uint32_t>& Inventory::getActiveItemCount(std::size_t index) const
{
    ORB_CHECK(index < activeItems_.size());
    return activeItems_[index].currentCount_;
}

const InventoryItemDescription& Inventory::getActiveItemDescription(std::size_t index) const
{
    ORB_CHECK(index < activeItems_.size());
    // The default covers a held item that a reloaded catalogue no longer lists.
    return getItemDescriptionOrDefault(activeItems_[index].name_);
}

void Inventory::addItemFlyReaction(const std::string& itemName, const std::string& reaction)
{
    const bool present = std::any_of(itemFlyReactions_.begin(), itemFlyReactions_.end(),
                                     [&](const ItemFlyReaction& known) { return known.itemName_ == itemName; });
    // The first reaction stays; to change it, the caller has to remove it before adding another.
    if (present)
    {
        ORB_LOG_ERROR("%s::addItemFlyReaction(): item '%s' already has a reaction!", className(*this).c_str(),
                      itemName.c_str());
        return;
    }
    ItemFlyReaction added;
    added.itemName_ = itemName;
    added.reaction_ = reaction;
    itemFlyReactions_.push_back(std::move(added));
}

void Inventory::removeItemFlyReaction(const std::string& itemName)
{
    const auto found = std::find_if(itemFlyReactions_.begin(), itemFlyReactions_.end(),
                                    [&](const ItemFlyReaction& known) { return known.itemName_ == itemName; });
    if (found == itemFlyReactions_.end())
    {
        ORB_LOG_ERROR("%s::removeItemFlyReaction(): item '%s' doesn't have a reaction!", className(*this).c_str(),
                      itemName.c_str());
        return;
    }
    // Later reactions move down by one, which matters to a caller stepping through them by index.
    itemFlyReactions_.erase(found);
}

void Inventory::getItemFlyReaction(std::size_t index, std::string& itemName, std::string& reaction) const
{
    ORB_CHECK(index < itemFlyReactions_.size());
    // Both texts are copied out, so they stay valid when the list changes later.
    itemName = itemFlyReactions_[index].itemName_;
    reaction = itemFlyReactions_[index].reaction_;
}

// The pointer leads into the combinations vector and is invalid once the combinations are loaded
// again.
const InventoryItemCombo* Inventory::findComboWithComponent(const std::string& name) const
{
    const auto found = std::find_if(combos_.begin(), combos_.end(),
                                    [&](const InventoryItemCombo& combo) { return combo.hasComponent(name); });
    return found == combos_.end() ? nullptr : &*found;
}

// Several combinations may share a result, since addCombo logs that but still keeps them; the
// earliest one is returned.
const InventoryItemCombo* Inventory::findComboByResult(const std::string& name) const
{
    const auto found = std::find_if(combos_.begin(), combos_.end(),
                                    [&](const InventoryItemCombo& combo) { return combo.getResult() == name; });
    return found == combos_.end() ? nullptr : &*found;
}

// The path must equal one of the two file constants exactly. Either load clears its list first, so
// pointers to descriptions or combinations obtained earlier must be dropped.
void Inventory::resourceChanged(const std::string& path)
{
    if (path == inventoryFile)
        loadInventoryConfig();
    else if (path == combinationsFile)
        loadCombinationsConfig();
    else
        ORB_NOENTRY();
}

void Inventory::serialize(SerializeArchive& arc)
{
    // The order of these fields is the layout of the saved record; moving one would make existing
    // saves read wrongly.
    arc % enabled_;
    serializePlainContainer(arc, activeItems_);
    serializePlainContainer(arc, everAddedItems_);
    arc % firstVisibleSlot_ % autoHide_;
    serializePlainContainer(arc, itemFlyReactions_);
}

void Inventory::loadInventoryConfig()
{
    // Cleared before the file is opened, so a failed load leaves an empty catalogue and not the
    // previous one.
    descriptions_.clear();
    const std::unique_ptr<TiXmlDocument> document = TiXmlExt::loadDocumentFromFile(inventoryFile);
    if (!document)
        return;
    try
    {
        const TiXmlElement& inventory = topElement(*document, "inventory");
        for (const TiXmlElement* item = inventory.FirstChildElement("item"); item;
             item = item->NextSiblingElement("item"))
        {
            // The map entry builds its key before its value, so the name is taken before the
            // description is moved from.
            InventoryItemDescription description = InventoryItemDescription::read(*item, inventoryFile);
            // A repeated name keeps the first description.
            descriptions_.emplace(description.getName(), std::move(description));
        }
    }
    catch (const TiXmlExt::Exception&)
    {
        // The exception ends here, so an xml error does not stop the inventory from being
        // constructed. Items read before the error stay in the catalogue.
        ORB_LOG_ERROR("%s:loadInventoryConfig: load failed due to xml error", className(*this).c_str());
    }
}

void Inventory::loadCombinationsConfig()
{
    combos_.clear();
    const std::unique_ptr<TiXmlDocument> document = TiXmlExt::loadDocumentFromFile(combinationsFile);
    if (!document)
        return;
    try
    {
        const TiXmlElement& combinations = topElement(*document, "combinations");
        for (const TiXmlElement* combo = combinations.FirstChildElement("combo"); combo;
             combo = combo->NextSiblingElement("combo"))
        {
            std::string result = TiXmlExt::attributeTextChecked(combo, "result");
            std::string item2 = TiXmlExt::attributeTextChecked(combo, "item2");
            std::string item1 = TiXmlExt::attributeTextChecked(combo, "item1");
            // A combination that addCombo refuses is skipped and the loop goes on, whereas an xml
            // exception ends it and keeps those already added.
            addCombo(InventoryItemCombo(std::move(item1), std::move(item2), std::move(result)));
        }
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("%s:loadCombinationsConfig: load failed due to xml error", className(*this).c_str());
    }
}

void Inventory::addCombo(InventoryItemCombo combo)
{
    // These references lead into combo, so they must not be used after it is moved into the list
    // at the end.
    const std::string& item1 = combo.getItem1();
    const std::string& item2 = combo.getItem2();
    const std::string& result = combo.getResult();
    // All three names must differ: "rope" + "rope" = "ladder" is refused, and so is "rope" +
    // "hook" = "rope".
    if (item1 == item2 || item1 == result || item2 == result)
    {
        ORB_LOG_ERROR("%s::loadCombinationsConfig: invalid combo: %s + %s = %s", className(*this).c_str(),
                      item1.c_str(), item2.c_str(), result.c_str());
        return;
    }
    for (const InventoryItemCombo& known : combos_)
    {
        // The two components are known to differ by now, so both matching means the same pair in
        // either order: "hook" + "rope" repeats "rope" + "hook".
        if (known.hasComponent(item1) && known.hasComponent(item2))
        {
            ORB_LOG_ERROR("%s::loadCombinationsConfig: duplicate combo components: %s + %s", className(*this).c_str(),
                          item1.c_str(), item2.c_str());
            return;
        }
    }
    // A repeated result is only logged, because different pairs may lead to the same item.
    if (findComboByResult(result))
        ORB_LOG_ERROR("%s::loadCombinationsConfig: duplicate combo result: %s", className(*this).c_str(),
                      result.c_str());
    combos_.push_back(std::move(combo));
}

// Gives the end iterator when the item is not held, which callers must test before using it.
// Adding or erasing a slot may invalidate the result.
std::vector<Inventory::ActiveItem>::iterator Inventory::findActiveItem(const std::string& name)
{
    return std::find_if(activeItems_.begin(), activeItems_.end(),
                        [&](const ActiveItem& item) { return item.name_ == name; });
}

std::vector<Inventory::ActiveItem>::const_iterator Inventory::findActiveItem(const std::string& name) const
{
    return std::find_if(activeItems_.begin(), activeItems_.end(),
                        [&](const ActiveItem& item) { return item.name_ == name; });
}

void Inventory::rememberAdded(const std::string& name)
{
    // Each name is kept once: adding, removing and adding "key" again leaves a single entry.
    if (std::find(everAddedItems_.begin(), everAddedItems_.end(), name) == everAddedItems_.end())
        everAddedItems_.push_back(name);
}
}
