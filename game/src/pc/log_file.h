#pragma once

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

// The file "/log" writes: "game_<start time>.log" in the folder "logs" beside
// the program, or in "logs" in the user's data folder when the program's
// folder cannot be written (an installed game).
namespace LogFile
{
// "game_%Y-%m-%d_%H-%M-%S.log" of the local time.
std::string nameFor(std::time_t start);

// The first place where the file can be written, made ready for appending;
// empty when there is none. Tells notices where the file goes when it is not
// beside the program, and why no file is written when there is none.
std::filesystem::path choose(const std::filesystem::path& programFolder, const std::string& fileName,
                             std::ostream& notices);
}
