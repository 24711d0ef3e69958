/*
 * Builds one gear, from its XML element or from plain values, and checks what can be judged from
 * the gear and the number of pegs alone. The XML route reads id and sizes, then the type, which
 * decides whether a start peg and belt partners are read, and then the teeth. Rules that involve
 * other gears, such as mutual belts or two gears on one peg, are left to Config, which holds the
 * whole list.
 */
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_gear_config.h"

#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_config.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_refuse.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>

#include <algorithm>
#include <string>
#include <typeinfo>

namespace Gamecore::Puzzles::ControlPanelJunction
{
namespace
{
// Turns the vector about the origin by an angle in radians, so the points passed in must already
// be relative to the gear's centre.
Vector2 rotated(const Vector2& v, float angle)
{
    const Vector3 turned = Quaternion::fromRotationZ(angle).rotate(Vector3(v.x, v.y, 0.0f));
    return Vector2(turned.x, turned.y);
}

// With five pegs the starts 0 to 4 pass and 5 is refused. The kind serves only the message.
std::uint32_t readStart(const TiXmlElement& element, const Config& config, const char* kind)
{
    const auto start = TiXmlExt::readAttrChecked<unsigned>(element, "start");
    if (start >= config.getNumPegs())
        PZ11_REFUSE("invalid start peg index for %s gear: %d (expected 0..%d)", kind, int(start),
                    int(config.getNumPegs()) - 1);
    return start;
}
}

GearConfig::GearConfig(const TiXmlElement& element, const Config& config)
{
    id_ = TiXmlExt::readAttrChecked<unsigned>(element, "id");
    diameterAttach_ = TiXmlExt::readFloatChecked(element, "diam_att");
    diameterCollision_ = TiXmlExt::readFloatChecked(element, "diam_col");
    numAnimFrames_ = TiXmlExt::readAttrChecked<unsigned>(element, "num_anim_frames");
    // Created after id_ is read, because the prefix shows it.
    LoggerPrefix prefix("%s (gear id: %d)", boost::core::demangle(typeid(GearConfig).name()).c_str(), int(id_));
    // Written as negations: a diameter that is not a number fails too.
    if (!(diameterAttach_ > 0.0f))
        PZ11_REFUSE("invalid gear attach diameter %f - must be positive", double(diameterAttach_));
    if (!(diameterCollision_ > 0.0f))
        PZ11_REFUSE("invalid gear collision diameter %f - must be positive", double(diameterCollision_));
    // The difference leaves room to mesh without overlapping. Two gears with attach diameter 10
    // and collision diameter 8 whose centres are 10 apart touch at their attach rims, while their
    // collision circles still have a gap of 2.
    if (!(diameterAttach_ > diameterCollision_))
        PZ11_REFUSE("invalid gear diameters (attach: %f, collision: %f) - collision diameter must be less than "
                    "attach diameter",
                    double(diameterAttach_), double(diameterCollision_));
    // The frame of a gear runs from 0 up to this count, so zero would leave it no valid value.
    if (numAnimFrames_ == 0)
        PZ11_REFUSE("invalid animation frames quantity %d", int(numAnimFrames_));
    readType(element, config);
    readCogs(element);
}

GearConfig::GearConfig(const Config& config, std::uint32_t id, GearType type, float diameterAttach,
                       float diameterCollision, std::optional<std::uint32_t> startPos)
    : id_(id), type_(type), diameterAttach_(diameterAttach), diameterCollision_(diameterCollision), cogs_(10),
      cogSpaces_(10), startPos_(startPos)
{
    ORB_CHECK(diameterAttach_ > 0.0f);
    ORB_CHECK(diameterCollision_ > 0.0f);
    ORB_CHECK(diameterAttach_ > diameterCollision_);
    // A begin or end gear must come without a peg, and any other gear must come with one that
    // exists.
    if (type_ == GT_Begin || type_ == GT_End)
        ORB_CHECK(!startPos_);
    else
    {
        ORB_CHECK(startPos_);
        // The first operand guards the dereference in case execution goes on after the check above
        // has failed.
        ORB_CHECK(startPos_ && *startPos_ < config.getNumPegs());
    }
}

// Begin and end gears leave startPos_ empty, and only the fixed type goes on to read belt
// partners.
void GearConfig::readType(const TiXmlElement& element, const Config& config)
{
    const std::string type = TiXmlExt::readAttrChecked<std::string>(element, "type");
    if (type == "begin")
        type_ = GT_Begin;
    else if (type == "end")
        type_ = GT_End;
    else if (type == "free")
    {
        type_ = GT_Free;
        startPos_ = readStart(element, config, "free");
    }
    else if (type == "fixed")
    {
        type_ = GT_Fixed;
        startPos_ = readStart(element, config, "fixed");
        readConnected(element);
    }
    else
        PZ11_REFUSE("unknown gear type \"%s\" (expected begin, end, free or fixed)", type.c_str());
}

void GearConfig::readConnected(const TiXmlElement& element)
{
    const char* text = TiXmlExt::attributeText(&element, "connected");
    // The attribute is optional; without it the gear simply has no belts.
    if (!text)
        return;
    const std::string list(text);
    const boost::tokenizer<boost::char_separator<char>> pieces(list, boost::char_separator<char>(","));
    // The separator drops empty pieces, so "5,7" and "5,,7" both give 5 and 7.
    for (const std::string& piece : pieces)
    {
        const auto index = boost::lexical_cast<std::int32_t>(piece);
        // Needs id_ to be set already. Whether the index names an existing gear cannot be told
        // yet, as later gears are still unread; Config::checkBelts does that.
        if (index == std::int32_t(id_))
            PZ11_REFUSE("gear can't be connected to itself");
        if (std::find(connectedGears_.begin(), connectedGears_.end(), index) != connectedGears_.end())
            PZ11_REFUSE("duplicate connected gear index %d", int(index));
        connectedGears_.push_back(index);
    }
}

void GearConfig::readCogs(const TiXmlElement& element)
{
    const TiXmlElement& cogs = TiXmlExt::getFirstChildChecked(element, "cogs");
    const auto quantity = TiXmlExt::readAttrChecked<unsigned>(cogs, "quantity");
    if (quantity < 4)
        PZ11_REFUSE("invalid number of cogs %d - must be at least 4", int(quantity));
    if (quantity > Config::maxCogs)
        PZ11_REFUSE("invalid number of cogs %u - must be at most %u", quantity, Config::maxCogs);
    // Teeth and gaps are stored relative to this point: with the centre at (50, 50), a tooth at
    // (80, 50) becomes (30, 0). The rotation further down relies on it.
    const Vector2 centre(TiXmlExt::readFloatChecked(cogs, "center_x"), TiXmlExt::readFloatChecked(cogs, "center_y"));
    cogs_.assign(quantity, Vector2());
    cogSpaces_.assign(quantity, Vector2());
    std::vector<bool> described(quantity, false);
    std::optional<std::uint32_t> reference;
    for (const TiXmlElement* cog = cogs.FirstChildElement("cog"); cog; cog = cog->NextSiblingElement("cog"))
    {
        const auto id = TiXmlExt::readAttrChecked<unsigned>(*cog, "id");
        // The range test stands first so that described is never indexed past its end.
        if (id >= quantity || described[id])
            PZ11_REFUSE("duplicate cog %d", int(id));
        cogs_[id] = Vector2(TiXmlExt::readFloatChecked(*cog, "x"), TiXmlExt::readFloatChecked(*cog, "y")) - centre;
        cogSpaces_[id] =
            Vector2(TiXmlExt::readFloatChecked(*cog, "x_sp"), TiXmlExt::readFloatChecked(*cog, "y_sp")) - centre;
        described[id] = true;
        // The first tooth in the file becomes the pattern for those left out.
        if (!reference)
            reference = id;
    }
    // With no tooth described there is nothing to turn, and both lists keep their default vectors
    // at full length.
    if (!reference)
        return;
    // The steps count from cog 0 whichever cog was described first.
    const float step = twoPi / float(quantity);
    for (std::uint32_t k = 0; k < quantity; ++k)
    {
        // Described teeth keep their exact positions; only the missing ones are worked out. With
        // four teeth and only tooth 0 given at (30, 0), the step is a quarter turn, and tooth 2
        // lands half a turn away at about (-30, 0).
        if (described[k])
            continue;
        cogs_[k] = rotated(cogs_[*reference], float(k) * step);
        cogSpaces_[k] = rotated(cogSpaces_[*reference], float(k) * step);
    }
}
}
