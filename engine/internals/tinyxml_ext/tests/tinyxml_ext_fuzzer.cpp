/*
 * Feeds arbitrary bytes to parseDocument and, when a root element comes out, walks the tree
 * calling the readers on what it finds, looking for crashes rather than for right values.
 */
#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void readEverything(const TiXmlElement* element, int depth)
{
    // Recursion follows the nesting of the input, so elements more than 64 levels below the root
    // are left out to bound the stack.
    if (depth > 64)
        return;
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
    {
        const char* name = attribute->Name();
        TiXmlExt::readAttr(element, name, 0.0f);
        TiXmlExt::readAttr(element, name, 0);
        TiXmlExt::readAttr(element, name, 0u);
        TiXmlExt::readAttr(element, name, false);
        TiXmlExt::readAttr<std::string>(element, name, "");
    }
    // Absent names are normal for such input, so the readers' own exceptions are swallowed.
    try
    {
        TiXmlExt::readVector3(element);
        TiXmlExt::readColor(element);
        TiXmlExt::readAttrChecked<int>(element, "count");
        TiXmlExt::getFirstChildChecked(element, "item");
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    TiXmlExt::getElementPath(element);
    TiXmlExt::countChildElements(element, "text");
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        readEverything(child, depth + 1);
}
}

// Loaded data files go through TinyXML and then the checked readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static's initialiser runs once per process, however often the fuzzer calls in.
    static const bool configured = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)configured;
    TiXmlDocument document;
    TiXmlExt::parseDocument(document, {reinterpret_cast<const char*>(data), size});
    if (const TiXmlElement* root = document.RootElement())
        readEverything(root, 0);
    return 0;
}
