/*
 * Mounts the archive and the folder at the root, each on its own, so either may be missing.
 */
#include "game/src/pc/game_data.h"

#include <physfs.h>

GameData GameData::mount(const std::filesystem::path& folder)
{
    GameData data;
    // The last argument, 1, appends to the search path, which puts the archive ahead of the folder
    // mounted next.
    data.pakMounted = PHYSFS_mount((folder / "resources.pak").c_str(), nullptr, 1) != 0;
    data.folderMounted = PHYSFS_mount((folder / "resources").c_str(), nullptr, 1) != 0;
    return data;
}

std::string GameData::missingMessage(const std::filesystem::path& folder)
{
    return "The game data could not be found: neither \"" + (folder / "resources.pak").string() + "\" nor \"" +
           (folder / "resources").string() + "\" could be opened.";
}
