/*
 * Loads the settings on construction, from the given path or else the folder's default, and adds
 * no values of its own.
 */
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23_config.h"

namespace Gamecore::Puzzles::XRay
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& /*root*/, const std::string& /*path*/) {}

void Config::clearImpl() {}
}
