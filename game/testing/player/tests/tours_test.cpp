/*
 * Checks the folder filter and its order on real files in a temporary folder, and the suite names
 * on a table of file names that need not exist.
 */
#include "game/testing/player/tours.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

TEST(Tours, EveryTourFileOfTheFolderByName)
{
    TemporaryFolder folder;
    // Two of these pass; the others fail on prefix or extension, or, as "tour_.steps", have
    // nothing between the two.
    for (const char* name : {"tour_yard_workshop.steps", "tour_attic.steps", "play_through.steps", "tour_notes.txt",
                             "tour_.steps", "atour_x.steps"})
        std::ofstream(folder / name) << "new_game\n";
    // A directory is left out even when its name fits.
    fs::create_directories(folder / "tour_folder.steps");

    std::vector<std::string> found;
    for (const fs::path& tour : Player::tourFiles(folder.path()))
        found.push_back(tour.filename().string());

    EXPECT_EQ(found, (std::vector<std::string>{"tour_attic.steps", "tour_yard_workshop.steps"}));
    EXPECT_TRUE(Player::tourFiles(folder / "missing").empty());
}

TEST(Tours, SuiteNamesRunTheWordsTogether)
{
    // Digits stay in the name, while a doubled underscore or a hyphen just ends a word.
    const struct
    {
        const char* file;
        const char* suite;
    } cases[] = {
        {"tour_yard_workshop.steps", "TourYardWorkshop"},
        {"tour_attic.steps", "TourAttic"},
        {"tour_pz01_box_2.steps", "TourPz01Box2"},
        {"tour__two-marks.steps", "TourTwoMarks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Player::tourSuiteName(c.file), c.suite) << c.file;
}
}
