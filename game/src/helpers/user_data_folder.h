#pragma once

#include "game/src/helpers/edition.h"

#include <filesystem>
#include <stdexcept>

namespace Helpers
{
// No folder for the player's profiles can be found or made; the profile store
// cannot be opened.
class UserDataFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The folder that keeps the player's profiles: the maker's folder under the
// user's data folder ($XDG_DATA_HOME, or ~/.local/share), and in it the
// title's folder with the edition's suffix. Missing folders are created.
// Throws UserDataFolderError when there is no usable folder.
std::filesystem::path getUserDataFolder(Edition edition);
}
