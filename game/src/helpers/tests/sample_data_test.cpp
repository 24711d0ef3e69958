// Every file of the sample data loaded as the game loads it; a file whose
// loading logs an error fails with its path. The render world comes from
// data_test_world.cpp in the same program.
#include "game/src/helpers/particle_set.h"
#include "game/src/helpers/resource_pack.h"
#include "game/src/helpers/scene_loader.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "game/src/snd/music_playlist.h"
#include "engine/internals/video/video_man.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using Helpers::ResourcePack;

namespace
{
// Walks the folder depth first and returns full paths. Each path is folder + "/" + name, so a walk
// from "" yields names with a leading slash, such as "/common/black.png".
std::vector<std::string> allFiles(const std::string& folder)
{
    std::vector<std::string> files;
    char** entries = PHYSFS_enumerateFiles(folder.c_str());
    for (char** entry = entries; entries && *entry; ++entry)
    {
        const std::string path = folder + "/" + *entry;
        PHYSFS_Stat stat;
        // An entry whose stat fails is kept as a file, so it still reaches a loader if its
        // extension has one.
        if (PHYSFS_stat(path.c_str(), &stat) && stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
        {
            const std::vector<std::string> inner = allFiles(path);
            files.insert(files.end(), inner.begin(), inner.end());
        }
        else
        {
            files.push_back(path);
        }
    }
    // PhysicsFS hands the list over to the caller. The names have been copied into strings by now,
    // so none of the results points into it.
    PHYSFS_freeList(entries);
    return files;
}

// Returns the extension with its dot in lower case: "/a/B.PNG" gives ".png". It is empty when
// there is no dot or when the last dot belongs to a folder, as in "/a.b/readme".
std::string extensionOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    std::string extension = path.substr(dot);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char may hold for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// Cuts by length, which works for upper-case extensions too because lower-casing keeps the length.
std::string withoutExtension(const std::string& path)
{
    return path.substr(0, path.size() - extensionOf(path).size());
}

// Every texture of the pack is its own picture, not the manager's default.
void expectTexturesLoaded(const ResourcePack& pack, const std::string& file)
{
    for (const std::string& texture : pack.getTextures())
    {
        const boost::intrusive_ptr<Texture> loaded = TextureMan::instance()->loadResource(texture);
        EXPECT_TRUE(loaded->getCore()) << file << " names texture " << texture << ", which did not load";
    }
}

// Sounds, materials and animation sets are judged here by the errors they log, which the calling
// test collects; textures are also looked up one by one.
void loadThroughPack(const std::string& file)
{
    ResourcePack pack;
    pack.addFile(file);
    pack.load();
    expectTexturesLoaded(pack, file);
}

void loadParticleLayout(const std::string& file)
{
    loadThroughPack(file);
    const std::unique_ptr<ParticleMesh::Component> particles = SceneUtils::loadParticlesComponent(file.c_str(), 0.0f);
    EXPECT_TRUE(particles) << file;
}

void loadParticleSet(const std::string& file)
{
    loadThroughPack(file);
    const ParticleSetPtr set = ParticleSet::createFromFile(file);
    // A failed ASSERT leaves this function only, so the test that called it goes on to the next
    // file.
    ASSERT_TRUE(set) << file;
    EXPECT_FALSE(set->getEntries().empty()) << file << " plays nothing";
    for (const ParticleSet::Entry& entry : set->getEntries())
        EXPECT_TRUE(SceneUtils::loadParticlesComponent(entry.layoutPath.c_str(), 0.0f)) << file;
}

void loadFont(const std::string& file)
{
    EXPECT_TRUE(FontMan::instance()->loadResourceUnchecked(withoutExtension(file).c_str())) << file;
}

void loadAnimation(const std::string& file)
{
    EXPECT_TRUE(AnimationMan::instance()->loadResource(withoutExtension(file))) << file;
}

// Nothing is checked here: a broken layout shows up through the errors it logs.
void loadLayout(const std::string& file)
{
    Gui::GuiManager::loadLayout(file, file);
}

// Videos as a cutscene opens them: registered on a frame, which they size.
void loadVideo(const std::string& file)
{
    const boost::intrusive_ptr<TextureFramePlain> frame = RenderTestWorld::renderSystem().createTextureFramePlain(file);
    const VideoParameters picture = VideoMan::instance()->registerTextureFrame(file, frame.get(), false);
    // A width or a height of zero makes the product zero and fails. This is an EXPECT so that the
    // frame is still unregistered below; returning here would skip that and release the frame
    // while registered.
    EXPECT_GT(picture.width * picture.height, 0u) << file;
    VideoMan::instance()->unregisterTextureFrame(frame.get());
}

// Main views and splashes as the game builds them.
void loadScene(const std::string& file)
{
    loadThroughPack(file);
    const std::unique_ptr<Scene2d> scene = Helpers::createSceneFromXml(file, file, RenderTestWorld::window());
    EXPECT_FALSE(scene->getWorld().getChildren().empty()) << file << " holds no node";
}

void loadPlaylist(const std::string& file)
{
    EXPECT_TRUE(MusicPlaylist::create(file)) << file;
}

// The keys carry the dot and are in lower case, because they are looked up with the result of
// extensionOf. A type left out here does not fail the test, it is just counted and printed.
const std::map<std::string, std::function<void(const std::string&)>> loaders{
    {".png", loadThroughPack},     {".tga", loadThroughPack},
    {".jpg", loadThroughPack},     {".ifl", loadThroughPack},
    {".ogg", loadThroughPack},     {".mat", loadThroughPack},
    {".animset", loadThroughPack}, {".psysl", loadParticleLayout},
    {".pset", loadParticleSet},    {".font", loadFont},
    {".anim", loadAnimation},      {".gui", loadLayout},
    {".playlist", loadPlaylist},   {".scn", loadScene},
    {".ogv", loadVideo},           {".muslist", loadPlaylist},
};

TEST(SampleData, EveryFileLoadsWithoutAnError)
{
    LogCapture& log = LogCapture::instance();
    const std::vector<std::string> files = allFiles("");
    // With nothing mounted the loop below would check nothing and pass.
    ASSERT_FALSE(files.empty());
    std::map<std::string, int> unchecked;
    for (const std::string& file : files)
    {
        const auto loader = loaders.find(extensionOf(file));
        if (loader == loaders.end())
        {
            ++unchecked[extensionOf(file)];
            continue;
        }
        // Cleared before each loader, so that the errors read afterwards belong to this file
        // alone.
        log.clear();
        loader->second(file);
        // Each error becomes a failure of its own, and the loop goes on, so one run reports the
        // broken files together.
        for (const std::string& error : loggedErrors(log))
            ADD_FAILURE() << file << ": " << error;
    }
    for (const auto& [extension, count] : unchecked)
        std::printf("not loaded here: %d file(s) of type \"%s\"\n", count, extension.c_str());
}

// The folders the configuration preloads, each with something to load.
TEST(SampleData, TheConfiguredResourceFoldersHoldFiles)
{
    for (const char* folder : {"common", "cursors", "splashes"})
    {
        ResourcePack pack;
        pack.addDirectory(folder, true);
        // One texture, material or sound is enough; a folder holding nothing but animation sets
        // would fail.
        EXPECT_FALSE(pack.getTextures().empty() && pack.getMaterials().empty() && pack.getSounds().empty()) << folder;
    }
    ResourcePack pack;
    pack.addFile("common/black.png");
    pack.load();
    // Added with its extension but looked up without it: both names have to lead to a loaded
    // picture.
    EXPECT_TRUE(TextureMan::instance()->loadResource("common/black")->getCore()) << "the credits' fader";
}
}
