#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Tours: short step files "tour_<name>.steps" beside the play scripts, each
// played as a test suite of its own.
namespace Player
{
// The tour files of the folder, by name; none when it holds none.
std::vector<std::filesystem::path> tourFiles(const std::filesystem::path& scripts);

// The suite that plays the tour: "tour_yard_workshop.steps" gives
// "TourYardWorkshop", the words between underscores run together.
std::string tourSuiteName(const std::filesystem::path& tour);
}
