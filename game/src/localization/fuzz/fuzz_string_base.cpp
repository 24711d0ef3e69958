// Reads the bytes as "strings.xml" and expands a reference to every id the
// document defines, through the GUI's localizer.
#include "game/src/localization/localizer_string_base.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <physfs.h>
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t maxIds = 64;
char folder[] = "/tmp/fuzz_string_base_XXXXXX";

bool setUp()
{
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    if (!mkdtemp(folder) || !PHYSFS_mount(folder, "/", 0))
        std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    StringBase::initialize();
    return true;
}

// Written past the virtual file system, which would sync the file on closing.
void writeStrings(const std::uint8_t* data, std::size_t size)
{
    std::ofstream file(std::filesystem::path(folder) / StringBase::fileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The ids as the table forms them, element names joined below the root.
void collectIds(const TiXmlElement& parent, const std::string& prefix, std::vector<std::string>& ids)
{
    for (const TiXmlElement* element = parent.FirstChildElement(); element && ids.size() < maxIds;
         element = element->NextSiblingElement())
    {
        ids.push_back(prefix + element->ValueStr());
        collectIds(*element, ids.back() + "/", ids);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    writeStrings(data, size);
    StringBase::instance()->resourceChanged(StringBase::fileName);

    std::vector<std::string> ids;
    TiXmlDocument document;
    if (TiXmlExt::parseDocument(document, std::string(reinterpret_cast<const char*>(data), size)) &&
        document.RootElement())
        collectIds(*document.RootElement(), "", ids);

    LocalizerStringBase localizer;
    for (const std::string& id : ids)
    {
        std::string text = "$(";
        text.append(id).append(")$ and $(").append(id).append(")$");
        localizer.localize(text);
        StringBase::instance()->getStringNextIndex(id);
    }
    return 0;
}
