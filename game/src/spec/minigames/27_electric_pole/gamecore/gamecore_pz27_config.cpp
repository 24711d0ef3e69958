/*
 * Reads the pole's pin count and pin lists out of the configuration's XML and refuses lists that
 * do not fit together. The constructor starts the load; resourceChangedImpl empties the members,
 * fills them from the document and ends with checkLists. List text goes through readPinList, which
 * takes whatever it is given, so a wrong number comes to light only in the checks. A failed check
 * logs the reason and throws while the members are still filled; clearImpl is what empties them.
 */
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/tokenizer.hpp>

#include <tinyxml.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace Gamecore::Puzzles::ElectricPole
{
namespace
{
// atoi's reading without its overflow: a number past int's range is held at its end.
int readPiece(const std::string& piece)
{
    // strtol stops at its own range's end on overflow, so the clamp below holds whether long is
    // wider than int or not: "99999999999" gives INT_MAX either way.
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

std::vector<int> readList(const TiXmlElement& element, const char* attribute)
{
    return readPinList(TiXmlExt::attributeTextChecked(&element, attribute));
}
}

std::vector<int> readPinList(std::string_view text)
{
    std::vector<int> pins;
    // The tokenizer keeps iterators into the string it walks, so the copy has to outlive the loop.
    const std::string copy(text);
    for (const std::string& piece :
         boost::tokenizer<boost::char_separator<char>>(copy, boost::char_separator<char>(";")))
        pins.push_back(readPiece(piece));
    return pins;
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    // The free lists are filled with push_back, so a reload without this would append to the
    // connectors of the previous load.
    clearImpl();
    const TiXmlElement& pins = TiXmlExt::getFirstChildChecked(root, "pins");
    numPins_ = TiXmlExt::readAttrChecked<std::uint32_t>(pins, "count");
    sourcePins_ = readList(pins, "source");
    finalPins_ = readList(pins, "final");

    const TiXmlElement& fixed = TiXmlExt::getFirstChildChecked(root, "fixed_connectors");
    fixedAnchorPins_ = readList(fixed, "pins");
    fixedTargetPins_ = readList(fixed, "final");

    const TiXmlElement& free = TiXmlExt::getFirstChildChecked(root, "free_connectors");
    // Both lists grow by one entry per element, even an empty one, so one index k serves both in
    // checkLists. No connector elements at all is accepted.
    for (const TiXmlElement* connector = free.FirstChildElement("connector"); connector;
         connector = connector->NextSiblingElement("connector"))
    {
        freeStartPins_.push_back(readList(*connector, "pins"));
        freeTargetPins_.push_back(readList(*connector, "final"));
    }
    checkLists();
}

void Config::clearImpl()
{
    numPins_ = 0;
    sourcePins_.clear();
    finalPins_.clear();
    fixedAnchorPins_.clear();
    fixedTargetPins_.clear();
    freeStartPins_.clear();
    freeTargetPins_.clear();
}

// The tables and the scene are indexed by these lists: a file that breaks
// them would reach past the pins or leave a connector without its solution.
void Config::checkLists() const
{
    if (fixedTargetPins_.size() != fixedAnchorPins_.size())
    {
        ORB_LOG_ERROR("%d fixed connectors have %d final pins", int(fixedAnchorPins_.size()),
                      int(fixedTargetPins_.size()));
        throw TiXmlExt::Exception();
    }
    for (std::size_t k = 0; k < freeStartPins_.size(); ++k)
        if (freeTargetPins_[k].size() != freeStartPins_[k].size())
        {
            ORB_LOG_ERROR("free connector %d has %d points but %d final pins", int(k), int(freeStartPins_[k].size()),
                          int(freeTargetPins_[k].size()));
            throw TiXmlExt::Exception();
        }
    // Ranges are checked before the anchor rule, so an anchor of -1 is reported as out of range
    // and the cast below sees no negative number.
    checkPins(sourcePins_, "source pins");
    checkPins(finalPins_, "final pins");
    checkPins(fixedAnchorPins_, "fixed connectors' pins");
    checkPins(fixedTargetPins_, "fixed connectors' final pins");
    for (std::size_t k = 0; k < freeStartPins_.size(); ++k)
    {
        checkPins(freeStartPins_[k], "free connector's pins");
        checkPins(freeTargetPins_[k], "free connector's final pins");
    }
    // The play never picks up from nor drops onto the first pins, one per
    // fixed connector: an anchor elsewhere could be taken off.
    for (const int anchor : fixedAnchorPins_)
        if (std::size_t(anchor) >= fixedAnchorPins_.size())
        {
            // With two fixed connectors the anchors must be on pins 0 and 1, so an anchor on pin 5
            // ends here.
            ORB_LOG_ERROR("fixed connector anchored on pin %d, not on one of the first %d pins", anchor,
                          int(fixedAnchorPins_.size()));
            throw TiXmlExt::Exception();
        }
}

void Config::checkPins(const std::vector<int>& pins, const char* list) const
{
    // With numPins_ at 8, pins 0 to 7 pass. An empty list passes whatever the count.
    for (const int pin : pins)
        if (pin < 0 || std::uint32_t(pin) >= numPins_)
        {
            ORB_LOG_ERROR("%s: pin %d is not one of the %u pins", list, pin, numPins_);
            throw TiXmlExt::Exception();
        }
}
}
