// The render world comes from data_test_world.cpp in the same program.
#include "game/src/helpers/resource_pack.h"
#include "game/src/helpers/tests/data_test_world.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/externals/rs/tests/virtual_folder.h"
#include "engine/internals/sound/sound_man.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

using Helpers::ResourcePack;

namespace
{
// Returns the bytes of a file from the sample resources. A file that can't be opened is recorded
// as a test failure and gives an empty string, but the calling test goes on.
std::string sampleFile(const std::string& path)
{
    std::ifstream file(ORB_TEST_DATA_DIR "/../../../data/resources/" + path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The names a manager knows, loaded or not.
template <class Man>
std::set<std::string> knownNames(Man& manager)
{
    // A set drops order and duplicates, so two snapshots can be compared name by name.
    std::set<std::string> names;
    manager.enumGroupResources(~std::uint64_t(0),
                               [&](Rs::Resource& resource) { names.insert(resource.getName().text); });
    return names;
}

// Gives each test a virtual folder with the same small pack: an image, a particle layout that
// names a second image, a material, an animation set and a text file that is no resource.
class PackLoadingTest : public ::testing::Test
{
protected:
    PackLoadingTest()
    {
        // The log capture is a shared instance, so lines from earlier tests have to go before
        // loggedErrors() can speak for this one.
        log_.clear();
        folder_.write("/packs/pics/wall.png", sampleFile("menu/tile.png"));
        // The layout names its texture without a leading slash; the tests expect it under the name
        // "/packs/pics/spark".
        folder_.write("/packs/pics/fx/glow.psysl", R"(<texture src="packs/pics/spark.png"/>)");
        folder_.write("/packs/pics/spark.png", sampleFile("particles/sample_sheet.png"));
        folder_.write("/packs/looks/wall.mat", sampleFile("menu/tiles.mat"));
        folder_.write("/packs/anims/fade.animset", R"(<animation_set>
            <animation applier="alpha" priority="0" weight="1" start="0" looped="0" type="const"><const type="float">1</const></animation>
          </animation_set>)");
        folder_.write("/packs/notes.txt", "not a resource");
    }

    // Whether the texture manager holds the texture loaded, without asking it to load.
    static bool loaded(const std::string& texture)
    {
        // Stays false for a name the manager does not know, so an unknown texture and one known
        // but without a core give the same answer.
        bool found = false;
        TextureMan::instance()->enumGroupResources(~std::uint64_t(0), [&](Rs::Resource& resource) {
            if (resource.getName().text == texture)
                found = static_cast<Texture&>(resource).getCore() != nullptr;
        });
        return found;
    }

    RsTest::VirtualFolder folder_;
    LogCapture& log_ = LogCapture::instance();
};

TEST_F(PackLoadingTest, LoadingAFolderLoadsEveryFileOfALoadableType)
{
    // The managers outlive a single test and may already know other textures, so only the
    // difference from this snapshot is checked.
    const std::set<std::string> texturesBefore = knownNames(*TextureMan::instance());
    ResourcePack::loadDirectory("/packs", true);
    std::set<std::string> texturesAdded;
    for (const std::string& name : knownNames(*TextureMan::instance()))
        if (!texturesBefore.count(name))
            texturesAdded.insert(name);
    // Names carry no file extension. The set must match exactly, so a texture made from notes.txt
    // or from the layout's own name would fail here.
    EXPECT_EQ(texturesAdded, (std::set<std::string>{"/packs/pics/wall", "/packs/pics/spark"}));
    EXPECT_TRUE(loaded("/packs/pics/wall"));
    EXPECT_TRUE(loaded("/packs/pics/spark"));
    EXPECT_TRUE(knownNames(*MaterialMan::instance()).count("/packs/looks/wall"));
    // Loading a directory directly leaves the animation set out, whereas the pack test below finds
    // it after ResourcePack::load().
    EXPECT_FALSE(AnimationSetMan::instance()->findAnimationSet("/packs/anims/fade")) << "not loaded on its own";
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>());
}

TEST_F(PackLoadingTest, APackLoadsItsListsAndMissingFilesGetTheDefaults)
{
    ResourcePack pack;
    pack.addDirectory("/packs", true);
    // The path has no file behind it, to show that one missing texture neither stops the rest of
    // the pack nor logs an error.
    pack.addTexture("/packs/pics/missing.png");
    pack.addSection("hall");
    pack.load();
    EXPECT_FALSE(pack.isChanged());
    EXPECT_TRUE(loaded("/packs/pics/wall"));
    EXPECT_TRUE(AnimationSetMan::instance()->findAnimationSet("/packs/anims/fade"));
    // The manager still hands out a resource for the missing file. Its own core stays null, and
    // getCurrentCore() falls back to the manager's default, so users have something to draw.
    boost::intrusive_ptr<Texture> missing = TextureMan::instance()->loadResource("/packs/pics/missing.png");
    EXPECT_FALSE(missing->getCore());
    EXPECT_EQ(missing->getCurrentCore(), TextureMan::instance()->getDefaultResourceCore());

    // A second load is answered from the managers.
    pack.load();
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>());
}

TEST_F(PackLoadingTest, ASingleParticleFileLoadsTheTexturesItNames)
{
    // Each effect has its own folder and image, so a loaded texture can only have come from the
    // file that names it.
    folder_.write("/packs/one/burst.psysl", R"(<texture src="packs/one/burst.png"/>)");
    folder_.write("/packs/one/burst.png", sampleFile("particles/sample_sheet.png"));
    folder_.write("/packs/one/burst.pset",
                  R"(<particle_set><particle src="burst.psysl" run_time="1"/></particle_set>)");
    folder_.write("/packs/two/flash.psysl", R"(<texture src="packs/two/flash.png"/>)");
    folder_.write("/packs/two/flash.png", sampleFile("particles/sample_sheet.png"));
    folder_.write("/packs/two/flash.pset",
                  R"(<particle_set><particle src="flash.psysl" run_time="1"/></particle_set>)");
    ResourcePack::loadFile("/packs/one/burst.psysl");
    // This goes through two steps: the set names flash.psysl relative to its own folder, and that
    // layout names the image.
    ResourcePack::loadFile("/packs/two/flash.pset");
    EXPECT_TRUE(loaded("/packs/one/burst"));
    EXPECT_TRUE(loaded("/packs/two/flash"));
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>());
}
}
