/*
 * Reads the drums' digits and their dependences from XML, accepting just discs 0 to 3, once each
 * and in order. Whatever breaks this is logged and thrown as an exception from
 * resourceChangedImpl, possibly with some entries already stored; the model tests expect both
 * lists to be empty after such a load.
 */
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

namespace Gamecore::Puzzles::CombinationLock
{
namespace
{
// A drum shows the digits 0 to 9.
std::uint32_t readDigit(const TiXmlElement& element, const char* attribute)
{
    // The value is unsigned, so only the upper bound is left to check.
    const auto digit = TiXmlExt::readAttrChecked<unsigned>(element, attribute);
    if (digit > 9)
    {
        ORB_LOG_ERROR("%s: \"%s\" is %u, not a digit", TiXmlExt::getElementPath(&element).c_str(), attribute, digit);
        throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(&element), attribute);
    }
    return digit;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : "/minigames/pz21_music_box/config.xml", false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    const TiXmlElement& rotations = TiXmlExt::getFirstChildChecked(root, "rotations");
    for (const TiXmlElement* rotate = rotations.FirstChildElement("rotate"); rotate;
         rotate = rotate->NextSiblingElement("rotate"))
    {
        const auto position = std::uint32_t(rotations_.size());
        const auto disc = TiXmlExt::readAttrChecked<unsigned>(*rotate, "disc");
        // Makes index and disc number the same, which Model relies on when it looks up
        // rotations[disc]. A fifth entry fails on its position even if it correctly names disc 4.
        if (position >= discCount || disc != position)
        {
            ORB_LOG_ERROR("%s: entry %u names disc %u; the lock has discs 0 to %u, one entry each, in order",
                          TiXmlExt::getElementPath(rotate).c_str(), position, disc, discCount - 1);
            throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(rotate), "disc");
        }
        const std::uint32_t start = readDigit(*rotate, "start");
        rotations_.push_back({disc, start, readDigit(*rotate, "final")});
    }
    // The loop stops surplus entries; this catches too few, such as three.
    if (rotations_.size() != discCount)
    {
        ORB_LOG_ERROR("%s: %u rotate entries; the lock has %u discs", TiXmlExt::getElementPath(&rotations).c_str(),
                      unsigned(rotations_.size()), discCount);
        throw TiXmlExt::ElementException(TiXmlExt::getElementPath(&rotations), "rotate");
    }
    dependences_ = Discs::readDependences(root, discCount);
}

void Config::clearImpl()
{
    // Loading appends, so leftovers would put the first entry of the next file at position 4 and
    // get it rejected.
    rotations_.clear();
    dependences_.clear();
}
}
