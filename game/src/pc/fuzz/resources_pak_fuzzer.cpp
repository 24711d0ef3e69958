// The input is the game's "resources.pak": mounted as at start-up, walked by
// a resource pack as the game walks its folders, every member read whole as
// the loaders read them, then unmounted.
#include "game/src/helpers/resource_pack.h"
#include "game/src/pc/game_data.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace
{
const std::filesystem::path& folder()
{
    static const std::filesystem::path made = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("orb_pak_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder(), ignored);
        });
        return path;
    }();
    return made;
}

// Folders are walked from a list rather than by recursion: a member's name
// may nest thousands of folders deep.
void readEveryMember()
{
    std::vector<std::string> folders{""};
    while (!folders.empty())
    {
        const std::string current = folders.back();
        folders.pop_back();
        char** entries = PHYSFS_enumerateFiles(current.empty() ? "/" : current.c_str());
        if (!entries)
            continue;
        for (char** entry = entries; *entry; ++entry)
        {
            // A member named with "//" shows an empty name for the folder itself.
            if (!**entry)
                continue;
            const std::string path = current + "/" + *entry;
            PHYSFS_Stat stat;
            if (!PHYSFS_stat(path.c_str(), &stat))
                continue;
            if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
            {
                folders.push_back(path);
                continue;
            }
            std::size_t size = 0;
            PhysFsExt::bufferFromFile(path.c_str(), size);
            PhysFsExt::stringFromFile(path.c_str());
        }
        PHYSFS_freeList(entries);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        return true;
    }();
    (void)ready;
    const std::filesystem::path pak = folder() / "resources.pak";
    std::ofstream(pak, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    if (!GameData::mount(folder()).pakMounted)
        return 0;
    Helpers::ResourcePack pack;
    pack.addDirectory("/", true);
    readEveryMember();
    PHYSFS_unmount(pak.c_str());
    return 0;
}
