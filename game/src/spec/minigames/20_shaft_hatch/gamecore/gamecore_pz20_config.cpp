/*
 * Loads the hatch's settings from XML, turning start angles from degrees into radians. Disc
 * numbers are checked against discCount as they are read, and a missing element or a bad value
 * ends the read with an exception. Reading appends to the lists, so clearImpl has to empty them
 * before the settings are read again.
 */
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

namespace Gamecore::Puzzles::ShaftHatch
{
namespace
{
constexpr float radiansPerDegree = 0.017453292f;

// A glow speed of 0 would never change the glow, one below it runs backwards.
float readSpeed(const TiXmlElement& element, const char* attribute)
{
    const float speed = TiXmlExt::readFloatChecked(element, attribute);
    if (speed <= 0.0f)
    {
        ORB_LOG_ERROR("%s: \"%s\" must be above 0", TiXmlExt::getElementPath(&element).c_str(), attribute);
        throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(&element), attribute);
    }
    return speed;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : "/minigames/pz20_music_box/config.xml", false);
}

// The elements may stand in any order under the root, as each is looked up by name. The start
// rotations keep their order from the file, and an empty list is accepted, while an absent
// start_rotations, hints, glow or hint_vfx element is an error.
void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    const TiXmlElement& starts = TiXmlExt::getFirstChildChecked(root, "start_rotations");
    for (const TiXmlElement* rotate = starts.FirstChildElement("rotate"); rotate;
         rotate = rotate->NextSiblingElement("rotate"))
    {
        const std::uint32_t disc = Discs::readDiscId(*rotate, "disc", discCount);
        startRotations_.push_back({disc, TiXmlExt::readFloatChecked(*rotate, "angle") * radiansPerDegree});
    }

    dependences_ = Discs::readDependences(root, discCount);

    const TiXmlElement& hints = TiXmlExt::getFirstChildChecked(root, "hints");
    for (const TiXmlElement* hint = hints.FirstChildElement("hint"); hint; hint = hint->NextSiblingElement("hint"))
    {
        HintDesc desc;
        desc.wrongDisc = Discs::readDiscId(*hint, "wrong_disc", discCount);
        desc.hintDisc = Discs::readDiscId(*hint, "hint_disc", discCount);
        desc.radius = TiXmlExt::readFloatChecked(*hint, "radius");
        hints_.push_back(desc);
    }

    const TiXmlElement& glow = TiXmlExt::getFirstChildChecked(root, "glow");
    glowFadeInSpeed_ = readSpeed(glow, "fade_in_speed");
    glowFadeOutSpeed_ = readSpeed(glow, "fade_out_speed");
    extraTime_ = TiXmlExt::readFloatChecked(TiXmlExt::getFirstChildChecked(root, "hint_vfx"), "extra_time");
}

// The same values a new Config starts with. The speeds go back to 1, not 0, because a glow with no
// speed would never reach its target.
void Config::clearImpl()
{
    startRotations_.clear();
    dependences_.clear();
    hints_.clear();
    glowFadeInSpeed_ = 1.0f;
    glowFadeOutSpeed_ = 1.0f;
    extraTime_ = 0.0f;
}
}
