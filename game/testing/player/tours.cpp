/*
 * Picks tour scripts out of one folder, not its subfolders, and derives a suite name from a tour's
 * file name.
 */
#include "game/testing/player/tours.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace Player
{
namespace
{
constexpr std::string_view tourPrefix = "tour_";
constexpr std::string_view stepsExtension = ".steps";
}

std::vector<std::filesystem::path> tourFiles(const std::filesystem::path& scripts)
{
    std::vector<std::filesystem::path> tours;
    std::error_code error;
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(scripts, error))
    {
        const std::string name = entry.path().filename().string();
        // The size test drops "tour_.steps": its 11 characters are no more than 5 + 6.
        if (entry.is_regular_file() && name.starts_with(tourPrefix) && entry.path().extension() == stepsExtension &&
            name.size() > tourPrefix.size() + stepsExtension.size())
            tours.push_back(entry.path());
    }
    // Directory iteration has no specified order.
    std::sort(tours.begin(), tours.end());
    return tours;
}

std::string tourSuiteName(const std::filesystem::path& tour)
{
    std::string name;
    bool wordStarts = true;
    for (const char c : tour.stem().string())
    {
        // Separators add nothing, however many follow each other; the cast keeps negative char
        // values out of isalnum.
        if (!std::isalnum(static_cast<unsigned char>(c)))
        {
            wordStarts = true;
            continue;
        }
        name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStarts = false;
    }
    return name;
}
}
