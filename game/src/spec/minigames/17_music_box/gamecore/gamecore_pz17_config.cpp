/*
 * Loads the music box's config from the path given, or from its folder's default path.
 */
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17_config.h"

namespace Gamecore::Puzzles::MusicBox
{
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}
}
