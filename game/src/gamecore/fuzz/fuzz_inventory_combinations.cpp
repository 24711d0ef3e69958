// Reads the bytes as "/inventory/combinations.xml", then looks up every
// combination the list kept by its components and its result, and puts the
// first few combinations' items into the inventory as found items, so that
// combining runs over what was read.
#include "game/src/gamecore/fuzz/inventory_fuzz_support.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/inventory_addition.h"

#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
// Items the corpus names, one of them collectable.
constexpr char catalogue[] = R"(<inventory>
  <item name="a" max_count="2"><tooltip_text id="t"/></item>
  <item name="b"><tooltip_text id="t"/></item>
  <item name="c"><tooltip_text id="t"/></item>
  <item name="d"><tooltip_text id="t"/></item>
  <item name="e"><tooltip_text id="t"/></item>
  <item name="f"><tooltip_text id="t"/></item>
  <item name="g"><tooltip_text id="t"/></item>
  <item name="x"><tooltip_text id="t"/></item>
  <item name="y"><tooltip_text id="t"/></item>
  <item name="rope"><tooltip_text id="t"/></item>
  <item name="hook"><tooltip_text id="t"/></item>
  <item name="grapple"><tooltip_text id="t"/></item>
</inventory>)";
constexpr int combosAdded = 8;

bool setUp()
{
    InventoryFuzz::setUp();
    InventoryFuzz::write("inventory.xml", reinterpret_cast<const std::uint8_t*>(catalogue), sizeof(catalogue) - 1);
    return true;
}

std::optional<std::string> nameOf(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// Both components found one after the other, then one found again in place
// of the other, then the result in place of the first.
void addFound(Gamecore::Inventory& inventory, const TiXmlElement& combo)
{
    const std::optional<std::string> item1 = nameOf(combo.Attribute("item1"));
    const std::optional<std::string> item2 = nameOf(combo.Attribute("item2"));
    const std::optional<std::string> result = nameOf(combo.Attribute("result"));
    if (item1)
        Gamecore::addFoundItem(inventory, *item1, std::nullopt);
    if (item2)
        Gamecore::addFoundItem(inventory, *item2, std::nullopt);
    if (item1)
        Gamecore::addFoundItem(inventory, *item1, item2);
    if (result)
        Gamecore::addFoundItem(inventory, *result, item1);
}

void lookUp(const Gamecore::Inventory& inventory, const char* name)
{
    if (!name)
        return;
    if (const Gamecore::InventoryItemCombo* combo = inventory.findComboWithComponent(name))
        combo->getOtherComponent(name);
    inventory.findComboByResult(name);
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    InventoryFuzz::write("combinations.xml", data, size);
    Gamecore::Inventory inventory;

    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, std::string(reinterpret_cast<const char*>(data), size)) ||
        !document.RootElement())
        return 0;
    for (const TiXmlElement* combo = document.RootElement()->FirstChildElement("combo"); combo;
         combo = combo->NextSiblingElement("combo"))
        for (const char* attribute : {"item1", "item2", "result"})
            lookUp(inventory, combo->Attribute(attribute));
    int added = 0;
    for (const TiXmlElement* combo = document.RootElement()->FirstChildElement("combo"); combo && added < combosAdded;
         combo = combo->NextSiblingElement("combo"), ++added)
        addFound(inventory, *combo);
    return 0;
}
