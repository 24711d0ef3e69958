/*
 * Builds the folder path for an edition and makes sure that it can be used. getUserDataFolder()
 * joins the data home, the maker's folder and the title with its suffix; makeFolder() then creates
 * what is missing and checks the result. Each failure on the way throws, so a path is returned
 * only after the checks have passed.
 */
#include "game/src/helpers/user_data_folder.h"

#include "platform/system/paths.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace Helpers
{
namespace
{
const char* editionSuffix(Edition edition)
{
    switch (edition)
    {
    case Edition::Collectors:
        return " (Collector's Edition)";
    case Edition::Survey:
        return " (Survey Edition)";
    case Edition::Screensaver:
        return " (Screensaver Edition)";
    case Edition::Original:
        break;
    }
    return "";
}

void makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder is no error, so repeated calls get through.
    if (error)
        throw UserDataFolderError("can't create the folder \"" + folder.string() + "\": " + error.message());
    if (!std::filesystem::is_directory(folder, error))
        throw UserDataFolderError("\"" + folder.string() + "\" is not a folder");
    // A folder needs the execute right as well, or files in it cannot be reached.
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        throw UserDataFolderError("the folder \"" + folder.string() + "\" is not writable: " + std::strerror(errno));
}
}

std::filesystem::path getUserDataFolder(Edition edition)
{
    const std::filesystem::path dataHome = Platform::userDataHome();
    if (dataHome.empty())
        throw UserDataFolderError("no folder for user data: neither XDG_DATA_HOME nor a home folder is known");
    std::filesystem::path folder = dataHome / "Drovik" / (std::string("Orbelline") + editionSuffix(edition));
    makeFolder(folder);
    return folder;
}
}
