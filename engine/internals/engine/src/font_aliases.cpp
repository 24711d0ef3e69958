/*
 * Fills a table of font aliases from XML text and answers lookups in it. Each target path is made
 * absolute against the path of the text that named it. A parsing failure is logged and goes no
 * further than the reader.
 */
#include "engine/internals/engine/font_aliases.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

void FontAliases::read(std::string_view text, const std::string& path)
{
    try
    {
        TiXmlDocument document;
        if (!TiXmlExt::parseDocument(document, text))
        {
            ORB_LOG_ERROR("%s", document.ErrorDesc());
            throw TiXmlExt::Exception();
        }
        const TiXmlElement* root = document.FirstChildElement("font_aliases");
        if (!root)
        {
            ORB_LOG_ERROR("%s: absent tag \"%s\"", "", "font_aliases");
            throw TiXmlExt::ElementException("", "font_aliases");
        }
        for (const TiXmlElement* alias = root->FirstChildElement("alias"); alias;
             alias = alias->NextSiblingElement("alias"))
        {
            const std::string name = TiXmlExt::readAttrChecked<std::string>(alias, "name");
            // The first entry of a name wins; a repeat is logged and skipped before its font
            // attribute is looked at.
            if (aliases_.count(name))
            {
                ORB_LOG_ERROR("Duplicate aliases '%s'", name.c_str());
                continue;
            }
            const std::string font = TiXmlExt::readAttrChecked<std::string>(alias, "font");
            aliases_[name] = makeAbsoluteResourcePath(font.c_str(), path);
        }
    }
    catch (const TiXmlExt::Exception&)
    {
        // Aliases added before the failure stay in the table.
        ORB_LOG_ERROR("Error while parsing xml");
    }
}

const std::string* FontAliases::find(const std::string& name) const
{
    const auto found = aliases_.find(name);
    // The pointer leads into the map, so it is good only while that entry stays there.
    return found != aliases_.end() ? &found->second : nullptr;
}
