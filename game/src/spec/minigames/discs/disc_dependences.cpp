/*
 * Builds the table of which discs turn along with which from a settings element, and answers
 * lookups in it. Driving discs and followers pass through the same bounds check, so a table that
 * was read holds only ids below the disc count, and the first bad attribute ends the read with an
 * exception. The lookups return pointers into the table they are given, good only while that table
 * lives unchanged.
 */
#include "game/src/spec/minigames/discs/disc_dependences.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <algorithm>

namespace Gamecore::Puzzles::Discs
{
std::uint32_t readDiscId(const TiXmlElement& element, const char* attribute, std::uint32_t discCount)
{
    const auto disc = TiXmlExt::readAttrChecked<unsigned>(element, attribute);
    // With four discs the ids 0 to 3 pass and 4 is refused.
    if (disc >= discCount)
    {
        ORB_LOG_ERROR("%s: disc %u does not exist; discs are 0 to %u", TiXmlExt::getElementPath(&element).c_str(), disc,
                      discCount - 1);
        throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(&element), attribute);
    }
    return disc;
}

Dependences readDependences(const TiXmlElement& root, std::uint32_t discCount)
{
    Dependences dependences;
    const TiXmlElement& list = TiXmlExt::getFirstChildChecked(root, "dependences");
    for (const TiXmlElement* disc = list.FirstChildElement("disc"); disc; disc = disc->NextSiblingElement("disc"))
    {
        // operator[] creates the entry on first sight and finds it again when the id recurs, so a
        // second list is appended to the first. A disc without children still gets an entry, with
        // an empty list.
        std::vector<Dependence>& followers = dependences[readDiscId(*disc, "id", discCount)];
        for (const TiXmlElement* follower = disc->FirstChildElement("dependence"); follower;
             follower = follower->NextSiblingElement("dependence"))
        {
            const std::uint32_t id = readDiscId(*follower, "id", discCount);
            followers.push_back({id, TiXmlExt::readFloatChecked(*follower, "multiplier")});
        }
    }
    return dependences;
}

const std::vector<Dependence>* followersOf(const Dependences& dependences, std::uint32_t disc)
{
    // find leaves the table as it is, where operator[] would add an empty entry for a disc that
    // drives nothing.
    const auto found = dependences.find(disc);
    return found == dependences.end() ? nullptr : &found->second;
}

const Dependence* findDependence(const Dependences& dependences, std::uint32_t disc, std::uint32_t follower)
{
    const std::vector<Dependence>* followers = followersOf(dependences, disc);
    if (!followers)
        return nullptr;
    const auto found = std::find_if(followers->begin(), followers->end(),
                                    [follower](const Dependence& dependence) { return dependence.id_ == follower; });
    return found == followers->end() ? nullptr : &*found;
}
}
