/*
 * Walks a folder of the virtual file system for location files, and loads a location to pick out
 * the sections that are explore sections. The walk gathers paths in whatever order the folders
 * give them, and one sort at the end makes the result repeatable.
 */
#include "game/src/gamecore/tests/sample_locations.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/section.h"

#include <physfs.h>

#include <algorithm>

namespace GamecoreTest
{
namespace
{
void collectLocationFiles(const std::string& folder, std::vector<std::string>& files)
{
    char** entries = PHYSFS_enumerateFiles(folder.c_str());
    // PHYSFS_enumerateFiles returns null on failure; such a folder then adds nothing.
    for (char** entry = entries; entries && *entry; ++entry)
    {
        // The entries are bare names, so the folder is put back in front.
        const std::string path = folder + "/" + *entry;
        PHYSFS_Stat stat;
        if (PHYSFS_stat(path.c_str(), &stat) && stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
            collectLocationFiles(path, files);
        else if (path.ends_with(".loc"))
            files.push_back(path);
    }
    PHYSFS_freeList(entries);
}
}

std::vector<std::string> findLocationFiles(const std::string& folder)
{
    std::vector<std::string> files;
    collectLocationFiles(folder, files);
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Gamecore::Sections::Explore*> addSectionsFromLocationFile(Gamecore::LocationBase& location)
{
    location.loadFromXmlFile();
    std::vector<Gamecore::Sections::Explore*> sections;
    location.forEachSection([&](Gamecore::Section& section) {
        if (Gamecore::Sections::Explore* explore = section.getExplore())
            sections.push_back(explore);
    });
    return sections;
}
}
