/*
 * Loads fonts by name or alias and gives each thread a FreeType library of its own. Construction
 * registers the font loader and reads the alias file. One mutex then guards font loading, the
 * default font and reloads, and a second guards the map of libraries.
 */
#include "engine/internals/engine/font_man.h"

#include "engine/internals/engine/font_exception.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <physfs.h>

FontMan::FontMan()
{
    addLoader("font", [](const std::string& name, const char* data, std::size_t size) -> Pointer {
        return new Font(name, data, size);
    });
    loadAliases();
}

FontMan::~FontMan()
{
    // An entry whose initialisation failed can still be null and is passed over.
    for (auto& [thread, library] : libraries_)
        if (library)
            FT_Done_FreeType(library);
}

FontMan::Pointer FontMan::getFont(const std::string& name)
{
    const std::string* alias = aliases_.find(name);
    const std::lock_guard lock(fontsMutex_);
    return loadResource(alias ? *alias : name);
}

void FontMan::setDefaultFont(Pointer font)
{
    const std::lock_guard lock(fontsMutex_);
    setDefaultResource(std::move(font));
}

void FontMan::resourceChanged(const std::string& path)
{
    const std::lock_guard lock(fontsMutex_);
    ResourceMan::resourceChanged(path);
}

FT_Library& FontMan::getLibrary()
{
    // The lock covers only the map's growth; FreeType is started outside it, so threads do not
    // wait for each other there.
    std::unique_lock lock(librariesMutex_);
    const auto [entry, inserted] = libraries_.try_emplace(std::this_thread::get_id(), nullptr);
    lock.unlock();
    // Only this thread ever touches its entry, and map entries never move.
    if (inserted && FT_Init_FreeType(&entry->second) != 0)
    {
        ORB_LOG_ERROR("Error occured while initialization of loading FreeType library");
        ORB_NOENTRY();
    }
    return entry->second;
}

void FontMan::loadAliases()
{
    LoggerPrefix prefix("Aliases '%s'", AliasFile);
    if (!PHYSFS_exists(AliasFile))
    {
        // A missing alias file is no failure: names are then loaded as they are given.
        ORB_LOG_WARNING("File not found");
        return;
    }
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(AliasFile);
    if (!text)
    {
        ORB_LOG_WARNING("File not found");
        return;
    }
    aliases_.read(text.get(), AliasFile);
}
