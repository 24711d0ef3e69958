/*
 * Parses the input as XML, strips texture sources from the tree, prints it back to text and builds
 * a material from that text. The material reader therefore sees the printer's output and not the
 * raw input bytes.
 */
#include "engine/internals/engine/material_xml.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// Texture sources are requested from the texture manager, which needs a
// device; the reader is fuzzed without them.
void dropTextureSources(TiXmlNode* node)
{
    for (TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        // Only the attribute goes; the texture element and its other attributes stay in the tree
        // and still reach the reader.
        if (child->ValueStr() == "texture")
            child->RemoveAttribute("src");
        dropTextureSources(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)logging;

    TiXmlDocument document;
    TiXmlExt::parseDocument(document, {reinterpret_cast<const char*>(data), size});
    dropTextureSources(&document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The material is given a pointer into this string, so it is declared outside the try block
    // and outlives the material.
    const std::string cleaned = printer.Str();

    try
    {
        MaterialXml material(CrcString("/materials/fuzzed"), reinterpret_cast<const std::uint8_t*>(cleaned.data()),
                             cleaned.size());
        material.getRenderQueueKind();
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    return 0;
}
