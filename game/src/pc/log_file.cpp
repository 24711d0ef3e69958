/*
 * Names the log file and finds a place for it by really opening it for appending in each candidate
 * folder, first beside the program, then in the user's data folder.
 */
#include "game/src/pc/log_file.h"

#include "game/src/helpers/user_data_folder.h"

#include <fstream>

namespace LogFile
{
namespace
{
// Leaves an empty file behind when it succeeds; an existing file keeps its content.
bool canAppendTo(const std::filesystem::path& file)
{
    std::error_code ignored;
    // The error is ignored because a folder that could not be made shows up as a failed open
    // below.
    std::filesystem::create_directories(file.parent_path(), ignored);
    return std::ofstream(file, std::ios::app).good();
}
}

std::string nameFor(std::time_t start)
{
    char stamp[32];
    // The stamp takes 19 characters for a four-digit year, as in "2024-03-05_09-05-07", so it fits
    // the buffer.
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d_%H-%M-%S", std::localtime(&start));
    return "game_" + std::string(stamp) + ".log";
}

std::filesystem::path choose(const std::filesystem::path& programFolder, const std::string& fileName,
                             std::ostream& notices)
{
    std::filesystem::path besideProgram = programFolder / "logs" / fileName;
    if (canAppendTo(besideProgram))
        return besideProgram;
    std::string problem;
    try
    {
        std::filesystem::path inUserData = Helpers::getUserDataFolder(Edition::Original) / "logs" / fileName;
        if (canAppendTo(inUserData))
        {
            notices << "The log goes to \"" << inUserData.string() << "\": \"" << besideProgram.parent_path().string()
                    << "\" cannot be written." << std::endl;
            return inUserData;
        }
        problem = "\"" + inUserData.parent_path().string() + "\" cannot be written either";
    }
    catch (const Helpers::UserDataFolderError& error)
    {
        // A data folder that cannot be determined is reported like an unwritable one, not passed
        // on to the caller.
        problem = error.what();
    }
    notices << "No log is written: \"" << besideProgram.parent_path().string() << "\" cannot be written, and "
            << problem << "." << std::endl;
    return {};
}
}
