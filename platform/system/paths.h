#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the program and the user's files live on this system.
namespace Platform
{
// Folder of the running executable.
std::filesystem::path executableFolder();

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or relative.
// Empty when neither the variable nor a home folder can be found.
std::filesystem::path userDataHome();

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user that
// nobody else can write; empty otherwise, since whoever else can write there
// could replace the files this user keeps in it.
std::filesystem::path userRuntimeFolder();

// This user's lock files called name: "<name>.lock" in the runtime folder,
// and "<name>-<uid>.lock" in the temporary folder when nobody else can remove
// files of this user there (sticky, or this user's own folder). A copy of the
// program takes all of them: copies that see the runtime folder differently
// (it came or went with a session, or another environment started them)
// still meet in the temporary folder. Empty when neither folder is fit.
std::vector<std::filesystem::path> userLockFiles(const std::string& name);
}
