/*
 * Gathers resource paths into one list per type and loads them through the resource managers. A
 * table keyed by file extension drives both ways in: addFile() and addDirectory() fill a pack that
 * load() later sorts and loads, while loadFile() and loadDirectory() load at once without a pack.
 * Particle files are not listed themselves; they are scanned and add the textures they name. A
 * single changed flag covers all the lists, so sorting is done only after something was added.
 */
#include "game/src/helpers/resource_pack.h"

#include "game/src/helpers/game_helpers.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/sound/sound_man.h"

#include <boost/algorithm/string/predicate.hpp>

#include <physfs.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <string_view>

namespace Helpers
{
namespace
{
struct FileType
{
    std::string_view extension;
    void (ResourcePack::*add)(const std::string& path);
    // Null for a type that is only gathered, never loaded on its own.
    void (*load)(const std::string& path);
};

void loadTexture(const std::string& path)
{
    TextureMan::instance()->loadResource(path);
}

void loadSound(const std::string& path)
{
    if (!SoundMan::isInitialized())
    {
        ORB_LOG_ERROR("ResourcePack: no sound manager, sound '%s' not loaded", path.c_str());
        return;
    }
    SoundMan::instance()->loadResource(path);
}

void loadMaterial(const std::string& path)
{
    MaterialMan::instance()->loadResource(path);
}

// Particle files are loaded as the textures they name.
template <void (ResourcePack::*add)(const std::string&)>
void loadThroughPack(const std::string& path)
{
    // The pack lives only for this call; it gathers the textures of one particle file and drops
    // repeats among them.
    ResourcePack pack;
    (pack.*add)(path);
    pack.load();
}

// Extensions must be written in lower case here, since extensionOf() lowers the path's extension
// before the comparison. A new type needs one row, with a null loader if loadFile() is to pass
// over it.
constexpr std::array<FileType, 9> fileTypes{{
    {".tga", &ResourcePack::addTexture, &loadTexture},
    {".png", &ResourcePack::addTexture, &loadTexture},
    {".jpg", &ResourcePack::addTexture, &loadTexture},
    {".ifl", &ResourcePack::addTexture, &loadTexture},
    {".ogg", &ResourcePack::addSound, &loadSound},
    {".mat", &ResourcePack::addMaterial, &loadMaterial},
    {".animset", &ResourcePack::addAnimationSet, nullptr},
    {".psysl", &ResourcePack::addParticles, &loadThroughPack<&ResourcePack::addParticles>},
    {".pset", &ResourcePack::addParticleSet, &loadThroughPack<&ResourcePack::addParticleSet>},
}};

// From the last "." of the last path component on, lower-cased; empty without one.
std::string extensionOf(const std::string& path)
{
    const std::size_t componentStart = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: "/pics.old/button" gives an empty string,
    // "/pics.old/Button.PNG" gives ".png".
    if (dot == std::string::npos || (componentStart != std::string::npos && dot < componentStart))
        return {};
    std::string extension = path.substr(dot);
    // tolower() is undefined for negative values, which a plain char above 127 may have; hence the
    // unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

const FileType* findFileType(const std::string& path)
{
    const std::string extension = extensionOf(path);
    const auto found = std::find_if(fileTypes.begin(), fileTypes.end(),
                                    [&](const FileType& type) { return type.extension == extension; });
    // The pointer leads into the constant table and stays valid for the whole run.
    return found != fileTypes.end() ? &*found : nullptr;
}

bool isFile(const std::string& path)
{
    PHYSFS_Stat stat;
    // PHYSFS_stat() returns 0 on failure, so a path that cannot be examined does not count as a
    // file.
    return PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype != PHYSFS_FILETYPE_DIRECTORY;
}

// Deeper than any folder the game has: a damaged archive whose member names
// lead back to a folder already walked would otherwise never end.
constexpr int maxFolderDepth = 32;

void walkFolder(const std::string& folder, bool recursive, const std::function<void(const std::string&)>& onFile,
                int depth = 0)
{
    // The folder first asked for has depth 0, so folders down to depth 32 are still walked.
    if (depth > maxFolderDepth)
    {
        ORB_LOG_ERROR("folder \"%s\" lies deeper than %d folders: not walked", folder.c_str(), maxFolderDepth);
        return;
    }
    char** entries = PHYSFS_enumerateFiles(folder.c_str());
    if (!entries)
        return;
    // "/gfx" and "/gfx/" both give "/gfx/", so the joined paths have no doubled slash.
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + '/';
    for (char** entry = entries; *entry; ++entry)
    {
        // An archive member named with "//" shows an empty name standing for
        // the folder itself: walking it would never end.
        if (!**entry)
            continue;
        std::string name = *entry;
        // PhysFS separates path components with "/" on every platform.
        std::replace(name.begin(), name.end(), '\\', '/');
        const std::string path = prefix + name;
        if (isFile(path))
            onFile(path);
        else if (recursive)
            walkFolder(path, true, onFile, depth + 1);
    }
    PHYSFS_freeList(entries);
}

void sortUnique(ResourcePack::Names& names)
{
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first. Names are
    // compared exactly: "a.png" and "A.png" both stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
}
}

void ResourcePack::append(Names& names, const std::string& name)
{
    names.push_back(name);
    changed_ = true;
}

void ResourcePack::addTexture(const std::string& path)
{
    append(textures_, path);
}

void ResourcePack::addSound(const std::string& path)
{
    append(sounds_, path);
}

void ResourcePack::addMaterial(const std::string& path)
{
    append(materials_, path);
}

void ResourcePack::addAnimationSet(const std::string& path)
{
    append(animationSets_, path);
}

void ResourcePack::addSection(const std::string& name)
{
    append(sections_, name);
}

void ResourcePack::addLocation(const std::string& path)
{
    append(locations_, path);
}

void ResourcePack::addParticles(const std::string& path)
{
    ORB_CHECK(boost::algorithm::ends_with(path, ".psysl"));
    // The layout's own path is not stored in the pack, only its textures.
    scanParticleLayoutTextures(*this, path);
    changed_ = true;
}

void ResourcePack::addParticleSet(const std::string& path)
{
    ORB_CHECK(boost::algorithm::ends_with(path, ".pset"));
    scanParticleSetTextures(*this, path);
    changed_ = true;
}

void ResourcePack::addFile(const std::string& path)
{
    // The table row holds a pointer to the adder of this type, called on this pack; a file without
    // a row leaves the pack unchanged.
    if (const FileType* type = findFileType(path))
        (this->*type->add)(path);
}

void ResourcePack::addDirectory(const std::string& folder, bool recursive)
{
    walkFolder(folder, recursive, [this](const std::string& path) { addFile(path); });
}

void ResourcePack::normalize()
{
    if (!changed_)
        return;
    // The order of adding is lost here; callers get the lists in sorted order.
    for (Names* names : {&textures_, &sounds_, &materials_, &animationSets_, &sections_, &locations_})
        sortUnique(*names);
    changed_ = false;
}

void ResourcePack::load()
{
    // The lists are not emptied by loading, so a second load() asks the managers for the same
    // paths again.
    normalize();
    for (const std::string& texture : textures_)
        loadTexture(texture);
    for (const std::string& sound : sounds_)
        loadSound(sound);
    for (const std::string& material : materials_)
        loadMaterial(material);
    for (const std::string& animationSet : animationSets_)
        AnimationSetMan::instance()->loadAnimationSet(animationSet);
}

void ResourcePack::loadFile(const std::string& path)
{
    // An ".animset" has a row but no loader, so it is skipped here; it is loaded by way of
    // addFile() and load().
    if (const FileType* type = findFileType(path); type && type->load)
        type->load(path);
}

void ResourcePack::loadDirectory(const std::string& folder, bool recursive)
{
    // Each file is loaded as the walk meets it, without sorting. Two layouts that name the same
    // texture request it twice, which a pack filled by addDirectory() would avoid.
    walkFolder(folder, recursive, &ResourcePack::loadFile);
}
}
