/*
 * Checks how a ResourcePack gathers resource names, using small files written into a virtual
 * folder. Paths go in through addFile, addDirectory, the particle scans or the single add calls,
 * and come out as six lists. listsOf copies these into one Lists value, so a test compares a whole
 * pack at once and notices an entry that landed in the wrong list. Adding an entry sets the
 * changed flag; normalize sorts, drops repeats and clears it, so tests of the raw order read the
 * lists before calling it. The captured log shows failed checks and missing files.
 */
#include "game/src/helpers/game_helpers.h"
#include "game/src/helpers/resource_pack.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/physfs_ext/tests/lying_zip.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Helpers::ResourcePack;
using Names = std::vector<std::string>;

namespace
{
// One list of a pack in a line, for comparing whole packs.
struct Lists
{
    Names textures{}, sounds{}, materials{}, animationSets{}, sections{}, locations{};
    bool operator==(const Lists&) const = default;
};

// The values are matched to the fields of Lists by position, and all six have the same type, so a
// changed field order would compile and silently swap lists.
Lists listsOf(const ResourcePack& pack)
{
    return {pack.getTextures(),      pack.getSounds(),   pack.getMaterials(),
            pack.getAnimationSets(), pack.getSections(), pack.getLocations()};
}

// GoogleTest finds this printer by the namespace of its argument, so it has to stay in the same
// namespace as Lists. Without it a failed comparison would not show the names.
void PrintTo(const Lists& lists, std::ostream* out)
{
    const auto print = [&](const char* name, const Names& names) {
        *out << name << " {";
        for (const std::string& n : names)
            *out << " " << n;
        *out << " } ";
    };
    print("textures", lists.textures);
    print("sounds", lists.sounds);
    print("materials", lists.materials);
    print("animsets", lists.animationSets);
    print("sections", lists.sections);
    print("locations", lists.locations);
}

// GoogleTest builds a new fixture for each test, so files, log and pack start afresh. The pack is
// declared last and therefore destroyed first, while the log and the folder still exist.
class ResourcePackTest : public ::testing::Test
{
protected:
    RsTest::VirtualFolder folder_;
    LogCapture log_;
    ResourcePack pack_;
};

struct TypedFile
{
    const char* path;
    Lists lists;
};

TEST_F(ResourcePackTest, AddFileSortsByTheLowerCasedExtensionAndKeepsThePath)
{
    folder_.write("/fx/glow.psysl", R"(<constructor><texture src="fx/glow.png"/></constructor>)");
    folder_.write("/fx/puff.pset", R"(<particle_set><particle src="glow.psysl" run_time="1"/></particle_set>)");
    // Apart from the two files under /fx, these paths name nothing in the folder: the type has to
    // come from the path alone. The last dot decides, so archive.png.bak is no texture, and a dot
    // in a folder name, as in folder.png/file, does not count.
    const TypedFile table[] = {
        {"Menu/Button.PNG", {.textures = {"Menu/Button.PNG"}}},
        {"a.tga", {.textures = {"a.tga"}}},
        {"b.Jpg", {.textures = {"b.Jpg"}}},
        {"flame.ifl", {.textures = {"flame.ifl"}}},
        {"music/theme.OGG", {.sounds = {"music/theme.OGG"}}},
        {"materials/glass.mat", {.materials = {"materials/glass.mat"}}},
        {"anims/walk.animset", {.animationSets = {"anims/walk.animset"}}},
        {"/fx/glow.psysl", {.textures = {"fx/glow.png"}}},
        {"/fx/puff.pset", {.textures = {"fx/glow.png", "fx/glow.png"}}},
        {"readme.txt", {}},
        {"noextension", {}},
        {"folder.png/file", {}},
        {"archive.png.bak", {}},
        {"trailing.", {}},
    };
    for (const TypedFile& file : table)
    {
        ResourcePack pack;
        pack.addFile(file.path);
        EXPECT_EQ(listsOf(pack), file.lists) << file.path;
        // A pack counts as changed exactly when the row expects an entry: readme.txt adds nothing
        // and must leave the flag unset.
        EXPECT_EQ(pack.isChanged(), !(file.lists == Lists{})) << file.path;
    }
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(ResourcePackTest, AFolderWalkTakesFilesOfKnownTypesAndSubfoldersOnlyWhenRecursive)
{
    folder_.write("/pack/music/theme.ogg", "x");
    folder_.write("/pack/anims/hero/walk.animset", "x");
    folder_.write("/pack/notes.txt", "x");
    folder_.write("/pack/back.png", "x");

    pack_.addDirectory("/pack", true);
    EXPECT_EQ(listsOf(pack_), (Lists{.textures = {"/pack/back.png"},
                                     .sounds = {"/pack/music/theme.ogg"},
                                     .animationSets = {"/pack/anims/hero/walk.animset"}}));

    ResourcePack flat;
    flat.addDirectory("/pack", false);
    EXPECT_EQ(listsOf(flat), (Lists{.textures = {"/pack/back.png"}}));

    ResourcePack relative;
    // The folder is given without a leading slash and the resulting name has none either: the walk
    // extends the path as the caller wrote it.
    relative.addDirectory("pack/music", false);
    EXPECT_EQ(relative.getSounds(), Names{"pack/music/theme.ogg"});

    ResourcePack missing;
    // A folder that does not exist acts like an empty one and leaves the pack unchanged.
    missing.addDirectory("/nowhere", true);
    EXPECT_EQ(listsOf(missing), Lists{});
    EXPECT_FALSE(missing.isChanged());
}

// PhysicsFS lists a member named "pack//theme.ogg" as an empty name in
// "pack" that leads back to "pack": the walk went round until its stack ran out.
TEST_F(ResourcePackTest, AFolderWalkEndsOverAnArchiveMemberNamedWithADoubleSlash)
{
    folder_.mountArchive("/resources.pak", lyingZip("pack//theme.ogg", "x", 1));
    folder_.write("/pack/back.png", "x");
    pack_.addDirectory("/pack", true);
    // The oddly named member does not turn up as a sound, while the ordinary file beside it is
    // still found.
    EXPECT_EQ(listsOf(pack_), (Lists{.textures = {"/pack/back.png"}}));
}

TEST_F(ResourcePackTest, NormalizeSortsEveryListAndDropsRepeatsOnceAfterAChange)
{
    for (const char* texture : {"b.png", "a.png", "b.png", "B.png"})
        pack_.addTexture(texture);
    pack_.addSound("z.ogg");
    pack_.addSound("z.ogg");
    pack_.addMaterial("m2.mat");
    pack_.addMaterial("m1.mat");
    pack_.addAnimationSet("s.animset");
    pack_.addAnimationSet("s.animset");
    pack_.addSection("hall");
    pack_.addSection("attic");
    pack_.addSection("hall");
    pack_.addLocation("/locations/b.loc");
    pack_.addLocation("/locations/a.loc");
    // Without a set flag here, the check after normalize that it is cleared would prove nothing.
    ASSERT_TRUE(pack_.isChanged());

    pack_.normalize();
    // The order is by character code and case counts: "B" sorts before "a", and B.png and b.png
    // stay two entries. Of the four textures added, only the second b.png goes.
    const Lists normalized{.textures = {"B.png", "a.png", "b.png"},
                           .sounds = {"z.ogg"},
                           .materials = {"m1.mat", "m2.mat"},
                           .animationSets = {"s.animset"},
                           .sections = {"attic", "hall"},
                           .locations = {"/locations/a.loc", "/locations/b.loc"}};
    EXPECT_EQ(listsOf(pack_), normalized);
    EXPECT_FALSE(pack_.isChanged());
    pack_.normalize();
    EXPECT_EQ(listsOf(pack_), normalized);
    EXPECT_FALSE(pack_.isChanged());
}

struct LayoutScan
{
    const char* text;
    Names textures;
};

TEST_F(ResourcePackTest, ALayoutScanTakesTheSrcAfterEveryTextureTagAsWritten)
{
    // The rows pin down a plain text search: a tag called textures matches as well, a src whose
    // quote never closes gives nothing, and backslashes, letter case and leading dots are kept. In
    // the second row the first tag takes m.mat from the material, and the search then goes on to
    // t.png.
    const LayoutScan table[] = {
        {R"(<texture src="a.png"/><x/><texture  src="Sub\B.PNG" />)", {"a.png", "Sub\\B.PNG"}},
        // A tag without src takes the src of a later tag.
        {R"(<texture/><material src="m.mat"/><texture src="t.png"/>)", {"m.mat", "t.png"}},
        {R"(<textures src="../up.png"/>)", {"../up.png"}},
        {R"(<texture src="open.png)", {}},
        {R"(<texture name="none"/>)", {}},
        {"", {}},
    };
    for (const LayoutScan& scan : table)
    {
        folder_.write("/fx/layout.psysl", scan.text);
        ResourcePack pack;
        Helpers::scanParticleLayoutTextures(pack, "/fx/layout.psysl");
        EXPECT_EQ(pack.getTextures(), scan.textures) << scan.text;
        EXPECT_EQ(pack.isChanged(), !scan.textures.empty()) << scan.text;
    }
}

TEST_F(ResourcePackTest, ASetAddsTheTexturesOfItsLayoutsTwiceUntilNormalized)
{
    folder_.write("/fx/sets/a.psysl", R"(<texture src="shared.png"/><texture src="a.png"/>)");
    folder_.write("/fx/b.psysl", R"(<texture src="shared.png"/>)");
    folder_.write("/fx/sets/pair.pset", R"(<particle_set>
        <particle src="a.psysl" run_time="1"/>
        <particle src="../b.psysl" run_time="2"/>
    </particle_set>)");

    pack_.addParticleSet("/fx/sets/pair.pset");
    // The first layout gives shared and a, twice over, and the second gives shared twice: 2 * 2 +
    // 1 * 2 = 6 names. The second is found through "../", counted from the folder of the set.
    EXPECT_EQ(pack_.getTextures(), (Names{"shared.png", "a.png", "shared.png", "a.png", "shared.png", "shared.png"}));
    pack_.normalize();
    EXPECT_EQ(listsOf(pack_), (Lists{.textures = {"a.png", "shared.png"}}));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(ResourcePackTest, AWrongExtensionIsAFailedCheckAndScannedAllTheSame)
{
    folder_.write("/fx/layout.txt", R"(<texture src="a.png"/>)");
    folder_.write("/fx/set.txt", R"(<particle src="layout.txt" run_time="1"/>)");
    pack_.addParticles("/fx/layout.txt");
    // The expected text is the checked condition itself, so rewording that condition in the pack
    // breaks this test.
    EXPECT_TRUE(log_.hasFailedCheck("boost::algorithm::ends_with(path, \".psysl\")"));
    EXPECT_EQ(pack_.getTextures(), Names{"a.png"});

    log_.clear();
    ResourcePack set;
    set.addParticleSet("/fx/set.txt");
    EXPECT_TRUE(log_.hasFailedCheck("boost::algorithm::ends_with(path, \".pset\")"));
    // The layout's single texture appears twice, as for a set with the right extension.
    EXPECT_EQ(set.getTextures(), (Names{"a.png", "a.png"}));
}

TEST_F(ResourcePackTest, AMissingParticleFileAddsNothingAndIsReported)
{
    pack_.addParticles("/fx/missing.psysl");
    Helpers::scanParticleSetTextures(pack_, "/fx/missing.pset");
    EXPECT_TRUE(pack_.getTextures().empty());
    EXPECT_TRUE(log_.contains("File '/fx/missing.psysl' doesn't exist"));
    EXPECT_TRUE(log_.contains("File '/fx/missing.pset' doesn't exist"));
}

TEST_F(ResourcePackTest, LoadingAPackOfSectionsAndLocationsOnlyTouchesNoManager)
{
    // No manager exists in this program: reaching one would be a failed check.
    pack_.addSection("hall");
    pack_.addLocation("/locations/house.loc");
    pack_.load();
    // Loading leaves the lists as they were. No file stands behind the location, and the empty log
    // shows that load does not complain about it.
    EXPECT_EQ(listsOf(pack_), (Lists{.sections = {"hall"}, .locations = {"/locations/house.loc"}}));
    EXPECT_TRUE(log_.lines().empty());
}
}
