/*
 * Turns the splash screens' XML file into a list of names. The reader fetches the whole text
 * through PhysFS and hands it to the parser, which collects the names in document order. Both
 * return a plain vector, so a caller learns of a failure from the log and not from the result.
 */
#include "game/src/fsm/splash_list.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates
{
std::vector<std::string> SplashList::read(const std::string& owner)
{
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path);
    if (!text)
    {
        ORB_LOG_ERROR("%s: could not open file \"%s\"", owner.c_str(), path);
        return {};
    }
    return parse(owner, path, text.get());
}

std::vector<std::string> SplashList::parse(const std::string& owner, const std::string& filePath, std::string_view text)
{
    std::vector<std::string> names;
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s", owner.c_str(), filePath.c_str(), document.ErrorDesc());
        return names;
    }
    try
    {
        const TiXmlElement* root = document.FirstChildElement("splashes");
        if (!root)
            throw TiXmlExt::ElementException(filePath, "splashes");
        // Only direct children named "splash" count. One without a name throws out of the loop:
        // named "a", nameless, named "b" gives just "a".
        for (const TiXmlElement* splash = root->FirstChildElement("splash"); splash;
             splash = splash->NextSiblingElement("splash"))
            names.push_back(TiXmlExt::readAttrChecked<std::string>(splash, "name"));
    }
    catch (const TiXmlExt::Exception& error)
    {
        // Caught by reference, so typeid names the exception's actual class and not the base.
        ORB_LOG_ERROR("%s: could not parse file \"%s\": %s caught", owner.c_str(), filePath.c_str(),
                      boost::core::demangle(typeid(error).name()).c_str());
    }
    return names;
}
}
