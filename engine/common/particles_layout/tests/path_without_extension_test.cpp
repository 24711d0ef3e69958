#include "engine/common/particles_layout/path_without_extension.h"

#include <gtest/gtest.h>

namespace
{
struct PathCase
{
    const char* path;
    const char* expected;
};

class PathWithoutExtensionTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathWithoutExtensionTest, DropsOnlyTheLastComponentsExtension)
{
    EXPECT_EQ(pathWithoutExtension(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathWithoutExtensionTest,
    ::testing::Values(PathCase{"particles/fire/spark.png", "particles/fire/spark"}, PathCase{"smoke.tga", "smoke"},
                      PathCase{"a.b.c", "a.b"}, PathCase{"default", "default"},
                      // A dot in a folder name is not an extension.
                      PathCase{"fx.v2/glow", "fx.v2/glow"}, PathCase{"/textures/glow.png", "/textures/glow"},
                      PathCase{"/glow.png", "/glow"},
                      // Without "/", a backslash or a colon separates.
                      PathCase{"fx\\fire\\spark.png", "fx\\fire/spark"}, PathCase{"c:spark.png", "c:/spark"},
                      // With a "/", backslashes belong to the names.
                      PathCase{"fx/a\\b.png", "fx/a\\b"}, PathCase{"", ""}));
}
