// Reads the bytes as "/inventory/combinations.xml", then looks up every
// combination the list kept by its components and its result.
#include "gamecore/fuzz/inventory_fuzz_support.h"
#include "gamecore/inventory.h"

#include "tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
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
    static const bool ready = InventoryFuzz::setUp();
    (void)ready;

    InventoryFuzz::write("combinations.xml", data, size);
    const Gamecore::Inventory inventory;

    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, std::string(reinterpret_cast<const char*>(data), size)) ||
        !document.RootElement())
        return 0;
    for (const TiXmlElement* combo = document.RootElement()->FirstChildElement("combo"); combo;
         combo = combo->NextSiblingElement("combo"))
        for (const char* attribute : {"item1", "item2", "result"})
            lookUp(inventory, combo->Attribute(attribute));
    return 0;
}
