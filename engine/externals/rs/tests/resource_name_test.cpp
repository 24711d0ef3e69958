/*
 * Checks the rules that turn differently written paths into one resource name, so that the same
 * file is not known under two names, and the lower-casing helpers.
 */
#include "engine/externals/rs/typed/resource_name.h"

#include "engine/externals/rs/tests/rs_test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(ResourceNameTest, NamesAreNormalised)
{
    struct Case
    {
        const char* given;
        const char* name;
    };
    // Only the last extension goes, and a dot in a folder's name is not one. Leading parent steps
    // are dropped, but in "a/../../b" the first ".." removes "a" and the second, with nothing left
    // to remove, stays: "/../b".
    const Case cases[] = {
        {"Textures\\Wall.PNG", "/textures/wall"},
        {"/textures/wall", "/textures/wall"},
        {"./textures/./wall.jpg", "/textures/wall"},
        {"..\\sounds\\Door.ogg", "/sounds/door"},
        {"scenes/hall/../common/table.xml", "/scenes/common/table"},
        {"/a/b/c/../../d.mat", "/a/d"},
        {"/a/../b", "/b"},
        {"a/../../b", "/../b"},
        {"archive.tar.gz", "/archive.tar"},
        {"/folder.v2/name", "/folder.v2/name"},
        {"/folder.v2/name.ext", "/folder.v2/name"},
        {"double//slash.png", "/double/slash"},
        {"/MiXeD/CaSe", "/mixed/case"},
        {"", "/"},
        {"...", "/"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(normalizeResourceName(test.given), test.name) << "given \"" << test.given << "\"";
}

TEST(ResourceNameTest, LowerCasing)
{
    std::string text = "Fonts/Title_01.XML";
    toLowerInPlace(text);
    EXPECT_EQ(text, "fonts/title_01.xml");
    EXPECT_EQ(toLowerCopy("ABC def"), "abc def");
}

TEST(ResourceNameTest, NoNameIsReported)
{
    GlobalConfig::initialize(false, true);
    LogCapture::instance().clear();
    // A null name is reported, then gives the same result as an empty one.
    EXPECT_EQ(normalizeResourceName(nullptr), "/");
    EXPECT_TRUE(LogCapture::instance().contains("debug check (filename) failed"));
    GlobalConfig::shutdown();
}
