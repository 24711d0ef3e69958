/*
 * Runs makeAbsoluteResourcePath over a table of references and bases and names the failing pair.
 */
#include "engine/internals/physfs_ext/resource_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ResourcePathTest, ReferencesBecomeAbsoluteVirtualPaths)
{
    struct Case
    {
        const char* reference;
        std::string base;
        std::string expected;
    };
    // In the second case the base loses its file name, leaving "/scenes/hall", and ".." then folds
    // to "/scenes/common/b.png". A base without a folder, such as "hall.xml", adds nothing, so the
    // leading slash is put on at the end.
    const std::vector<Case> cases = {
        {"textures/a.png", "/scenes/hall/hall.xml", "/scenes/hall/textures/a.png"},
        {"../common/b.png", "/scenes/hall/hall.xml", "/scenes/common/b.png"},
        {"\\sounds\\c.ogg", "/scenes/hall/hall.xml", "/sounds/c.ogg"},
        {"/x.mat", "/scenes/hall/hall.xml", "/x.mat"},
        {"./d.png", "/scenes/hall.xml", "/scenes/d.png"},
        {"..\\common\\e.png", "/scenes/hall/hall.xml", "/scenes/common/e.png"},
        {"f.png", "hall.xml", "/f.png"},
        {"g.png", "", "/g.png"},
        {"sub/../h.png", "scenes/hall.xml", "/scenes/h.png"},
        {"/a/./b/../i.png", "/ignored.xml", "/a/i.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeAbsoluteResourcePath(c.reference, c.base), c.expected) << c.reference << " in " << c.base;
}
