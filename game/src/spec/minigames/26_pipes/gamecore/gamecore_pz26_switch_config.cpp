/*
 * Builds a switch from an XML element or from given values. Angles from a file are converted to
 * radians and wrapped into one turn, then checked for equality, and last brought within half a
 * turn of each other, so the equality test also catches angles a full turn apart.
 */
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26_switch_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/scalar_functions.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <numbers>

namespace Gamecore::Puzzles::Pipes
{
namespace
{
constexpr float fullTurn = 2.0f * std::numbers::pi_v<float>;

float readAngle(const TiXmlElement& element, const char* name)
{
    // For example, -90 degrees becomes 270 here, so the later steps deal with a single range.
    return Math::periodicMod(TiXmlExt::readFloatChecked(element, name) * degreesToRadians, fullTurn);
}
}

SwitchConfig::SwitchConfig(std::uint32_t id, std::uint32_t group, bool open, float angleOpen, float angleClosed)
    : id_(id), group_(group), open_(open), angleOpen_(angleOpen), angleClosed_(angleClosed)
{
    // The values are not wrapped or checked here, so the caller has to pass angles within one turn
    // of each other.
    bringWithinHalfATurn();
}

SwitchConfig::SwitchConfig(const TiXmlElement& element, std::uint32_t groupsQuantity)
{
    id_ = TiXmlExt::readAttrChecked<unsigned int>(element, "id");
    group_ = TiXmlExt::readAttrChecked<unsigned int>(element, "group");
    open_ = TiXmlExt::readAttrChecked<bool>(element, "open");
    angleOpen_ = readAngle(element, "angle_open");
    angleClosed_ = readAngle(element, "angle_closed");
    const LoggerPrefix prefix("SwitchConfig (id %d)", static_cast<int>(id_));
    if (group_ >= groupsQuantity)
    {
        ORB_LOG_ERROR("invalid group index %d", static_cast<int>(group_));
        throw TiXmlExt::Exception();
    }
    if (angleOpen_ == angleClosed_)
    {
        ORB_LOG_ERROR("open and close angles must be different");
        throw TiXmlExt::Exception();
    }
    bringWithinHalfATurn();
}

// The node then turns the short way between the two.
void SwitchConfig::bringWithinHalfATurn()
{
    // With 350 open and 10 closed the difference is 340 degrees, so 350 becomes -10 and the turn
    // is 20. Exactly half a turn is left as it is.
    if (angleOpen_ - angleClosed_ > std::numbers::pi_v<float>)
        angleOpen_ -= fullTurn;
    else if (angleClosed_ - angleOpen_ > std::numbers::pi_v<float>)
        angleClosed_ -= fullTurn;
}
}
