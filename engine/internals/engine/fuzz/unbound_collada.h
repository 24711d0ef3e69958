#pragma once

#include "engine/internals/engine/fuzz/scene_fuzzing.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace SceneFuzzing
{
namespace Detail
{
inline void removeElements(xmlNode* node, const char* name)
{
    while (node)
    {
        xmlNode* next = node->next;
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0)
        {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        else
        {
            removeElements(node->children, name);
        }
        node = next;
    }
}

inline xmlDocPtr parsed(const std::string& text)
{
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT;
    return xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, options);
}
} // namespace Detail

// Materials are loaded through the material manager, which needs a device;
// COLLADA documents are imported without their <bind_material> elements.
// They are removed from the document as read, in whatever encoding it is
// written, and the document is written back in that encoding. Geometry and
// skins are still read, as they come before the binding. A document that is
// not well-formed, even with its backslashes read as slashes as the importer
// reads them, is refused by the importer; only its UTF-8 words are broken.
inline std::string withoutMaterialBindings(std::string_view document)
{
    const std::string text(document);
    if (text.size() > std::size_t(std::numeric_limits<int>::max()))
        return withWordBroken(text, "bind_material");
    xmlDocPtr parsedDocument = Detail::parsed(text);
    if (!parsedDocument)
    {
        std::string slashed = text;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        parsedDocument = Detail::parsed(slashed);
    }
    if (!parsedDocument)
        return withWordBroken(text, "bind_material");
    Detail::removeElements(xmlDocGetRootElement(parsedDocument), "bind_material");
    xmlChar* written = nullptr;
    int writtenSize = 0;
    const char* encoding = parsedDocument->encoding ? reinterpret_cast<const char*>(parsedDocument->encoding) : "UTF-8";
    xmlDocDumpMemoryEnc(parsedDocument, &written, &writtenSize, encoding);
    xmlFreeDoc(parsedDocument);
    std::string result = written ? std::string(reinterpret_cast<const char*>(written), std::size_t(writtenSize)) : "";
    xmlFree(written);
    return result;
}
} // namespace SceneFuzzing
