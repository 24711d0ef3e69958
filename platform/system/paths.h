#pragma once

#include <filesystem>

// Where the program and the user's files live on this system.
namespace Platform
{
// Folder of the running executable.
std::filesystem::path executableFolder();

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or relative.
// Empty when neither the variable nor a home folder can be found.
std::filesystem::path userDataHome();

// $XDG_RUNTIME_DIR when it is an absolute path, the temporary folder otherwise.
std::filesystem::path userRuntimeFolder();
}
