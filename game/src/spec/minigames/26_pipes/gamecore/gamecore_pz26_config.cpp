#include "spec/minigames/26_pipes/gamecore/gamecore_pz26_config.h"

namespace Gamecore::Puzzles::Pipes
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& /*root*/, const std::string& /*path*/) {}

void Config::clearImpl() {}
}
