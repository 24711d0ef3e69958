#pragma once

#include <filesystem>
#include <string>

// The game's data in the virtual file system: the archive "resources.pak"
// and then the folder "resources", both beside the executable (the first
// mounted wins where both hold a file).
struct GameData
{
    bool pakMounted = false;
    bool folderMounted = false;

    bool found() const { return pakMounted || folderMounted; }

    // PhysicsFS must be running.
    static GameData mount(const std::filesystem::path& folder);
    // What to tell the user when nothing could be mounted.
    static std::string missingMessage(const std::filesystem::path& folder);
};
