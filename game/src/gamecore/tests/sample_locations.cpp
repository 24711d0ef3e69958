#include "gamecore/tests/sample_locations.h"

#include "gamecore/explore.h"

#include "logger/logger.h"
#include "physfs_ext/resource_path.h"
#include "tinyxml_ext/tinyxml_ext.h"

#include <physfs.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>

namespace GamecoreTest
{
namespace
{
void collectLocationFiles(const std::string& folder, std::vector<std::string>& files)
{
    char** entries = PHYSFS_enumerateFiles(folder.c_str());
    for (char** entry = entries; entries && *entry; ++entry)
    {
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
    std::vector<Gamecore::Sections::Explore*> sections;
    const std::unique_ptr<TiXmlDocument> document = TiXmlExt::loadDocumentFromFile(location.getPath().c_str());
    if (!document)
        return sections;
    const TiXmlElement* root = document->FirstChildElement("location");
    if (!root)
    {
        ORB_LOG_ERROR("Can't find root tag '%s'", "location");
        return sections;
    }
    const TiXmlElement* list = TiXmlExt::getFirstChildChecked(root, "sections");
    for (const TiXmlElement* referring = list->FirstChildElement(); referring;
         referring = referring->NextSiblingElement())
    {
        const std::string tag = referring->Value();
        const TiXmlElement* element = referring;
        std::string file = location.getPath();
        std::unique_ptr<TiXmlDocument> sectionDocument;
        if (const char* src = TiXmlExt::attributeText(referring, "src"))
        {
            file = makeAbsoluteResourcePath(src, location.getPath());
            sectionDocument = TiXmlExt::loadDocumentFromFile(file.c_str());
            if (const TiXmlElement* own = sectionDocument ? sectionDocument->FirstChildElement(tag.c_str()) : nullptr)
                element = own;
            else
                ORB_LOG_ERROR("Can't find root tag '%s'", tag.c_str());
        }
        const bool isMain = tag == "main_explore";
        if (!isMain && tag != "explore")
        {
            ORB_LOG_ERROR("Unknown section type '%s'", tag.c_str());
            continue;
        }
        const std::string name = TiXmlExt::attributeTextChecked(element, "name");
        // As the location does, an "explore" section reads against the location file.
        auto section = std::make_unique<Gamecore::Sections::Explore>(*element, location, !isMain, name,
                                                                     isMain ? file : location.getPath());
        sections.push_back(section.get());
        location.addSection(std::move(section), isMain);
    }
    return sections;
}
}
