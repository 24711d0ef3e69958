#include "spec/minigames/18_simple_safe/gamecore/gamecore_pz18_config.h"

namespace Gamecore::Puzzles::SimpleSafe
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& /*root*/, const std::string& /*path*/) {}

void Config::clearImpl() {}
}
