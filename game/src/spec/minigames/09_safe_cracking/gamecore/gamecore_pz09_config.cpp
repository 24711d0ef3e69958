/*
 * Reads the safe's settings from the XML root into settings_, which the getters then serve. A
 * solution that is not exactly four decimal digits is logged and ends the load with an exception,
 * and clearImpl puts the defaults back.
 */
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gamecore::Puzzles::SafeCracking
{
namespace
{
float readValue(const TiXmlElement& root, const char* name)
{
    return TiXmlExt::readFloatChecked(TiXmlExt::getFirstChildChecked(root, name), "value");
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // Loading waits for this body because settings_ and the overrides below are not yet in place
    // while the base is constructed.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

int Config::getSolutionDigit(int index) const
{
    ORB_CHECK_AS(index >= 0 && index < getNumSolutionDigits(), "index < int(getNumSolutionDigits())");
    return index >= 0 && index < getNumSolutionDigits() ? settings_.solution[index] : -1;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    // Values are stored as they are read, so an exception further down leaves the earlier ones
    // changed until clearImpl runs.
    settings_.radius = readValue(root, "radius");
    settings_.dangerRadius = readValue(root, "danger_radius");

    const TiXmlElement& solution = TiXmlExt::getFirstChildChecked(root, "solution");
    const std::string digits = TiXmlExt::attributeTextChecked(&solution, "digits");
    // Checked before the loop, which would otherwise write past the four elements or leave some at
    // their old value.
    if (digits.size() != settings_.solution.size())
    {
        ORB_LOG_ERROR("wrong number of solution digits");
        throw TiXmlExt::AttributeException(solution.Value(), "digits");
    }
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
        {
            ORB_LOG_ERROR("invalid digit %c", digits[i]);
            throw TiXmlExt::AttributeException(solution.Value(), "digits");
        }
        settings_.solution[i] = digits[i] - '0';
    }

    settings_.hintExtraPlayTime =
        TiXmlExt::readFloatChecked(TiXmlExt::getFirstChildChecked(root, "hints"), "extra_play_time");
}

void Config::clearImpl()
{
    settings_ = Settings();
}
}
