/*
 * Reads the nest's branches from XML into lists of node names, appended in document order, so a
 * repeated load relies on clearImpl() having emptied the list first.
 */
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22_config.h"

#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/tokenizer.hpp>

#include <tinyxml.h>

namespace Gamecore::Puzzles::PigeonsNest
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    // A missing list or "nodes" attribute throws, possibly after earlier branches were already
    // appended.
    const TiXmlElement& list = TiXmlExt::getFirstChildChecked(root, "branches");
    for (const TiXmlElement* branch = list.FirstChildElement("branch"); branch;
         branch = branch->NextSiblingElement("branch"))
        branches_.push_back(splitNodeNames(TiXmlExt::attributeTextChecked(branch, "nodes")));
}

void Config::clearImpl()
{
    branches_.clear();
}

Config::Branch splitNodeNames(const std::string& list)
{
    // The separator keeps no delimiter, so blanks stay in the names.
    const boost::char_separator<char> separator(";", "", boost::drop_empty_tokens);
    // ";a;;b;" gives "a" and "b". An empty list or ";;" gives no names, and the caller still
    // counts it as a branch.
    const boost::tokenizer<boost::char_separator<char>> pieces(list, separator);
    return Config::Branch(pieces.begin(), pieces.end());
}
}
