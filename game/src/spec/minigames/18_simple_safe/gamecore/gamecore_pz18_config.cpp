/*
 * Turns the safe's XML settings into the combination and the hint values that the model hands out.
 * The steps are read first, in file order, and the hint after them, so a missing or malformed hint
 * value throws when the steps are already stored. Clearing brings back defaults that describe a
 * safe without steps.
 */
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18_config.h"

#include "engine/internals/logger/logger.h"
#include "game/src/spec/minigames/discs/disc_dependences.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstring>

namespace Gamecore::Puzzles::SimpleSafe
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : "/minigames/pz18_music_box/config.xml", false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    const TiXmlElement& steps = TiXmlExt::getFirstChildChecked(root, "correct_steps");
    for (const TiXmlElement* rotate = steps.FirstChildElement("rotate"); rotate;
         rotate = rotate->NextSiblingElement("rotate"))
    {
        const char* dir = TiXmlExt::attributeTextChecked(rotate, "dir");
        RotationStep step;
        // Any other text, "CW" included, means counter-clockwise and raises no error.
        step.dir_ = std::strcmp(dir, "cw") == 0 ? RD_CW : RD_CCW;
        step.value = TiXmlExt::readAttrChecked<unsigned>(*rotate, "value");
        // Steps are appended, so the list has to be empty before a file is read; otherwise a
        // reload would lengthen the combination.
        steps_.push_back(step);
    }

    const TiXmlElement& hints = TiXmlExt::getFirstChildChecked(root, "hints");
    const TiXmlElement& zero = TiXmlExt::getFirstChildChecked(hints, "handle_zero_pos");
    const float x = TiXmlExt::readFloatChecked(zero, "x");
    handleZeroPos_ = Vector2(x, TiXmlExt::readFloatChecked(zero, "y"));
    const TiXmlElement& rotate = TiXmlExt::getFirstChildChecked(hints, "rotate");
    hintFadeSpeed_ = TiXmlExt::readFloatChecked(rotate, "fade_speed");
    // At 0 alpha per second the arrow's fade would not end, so the value is refused with the same
    // exception type as a bad attribute.
    if (hintFadeSpeed_ <= 0.0f)
    {
        ORB_LOG_ERROR("%s: \"fade_speed\" must be above 0", TiXmlExt::getElementPath(&rotate).c_str());
        throw TiXmlExt::AttributeException(TiXmlExt::getElementPath(&rotate), "fade_speed");
    }
    hintShowTime_ = TiXmlExt::readFloatChecked(rotate, "show_time");
    extraPlayTime_ =
        TiXmlExt::readFloatChecked(TiXmlExt::getFirstChildChecked(hints, "shot_final_vfx"), "extra_play_time");
}

void Config::clearImpl()
{
    steps_.clear();
    handleZeroPos_ = Vector2(0.0f, 0.0f);
    // 1 rather than 0, to keep the speed above 0 without a file too.
    hintFadeSpeed_ = 1.0f;
    hintShowTime_ = 1.0f;
    extraPlayTime_ = 0.0f;
}
}
