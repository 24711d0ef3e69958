#include "platform/system/paths.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path homeFolder()
{
    if (auto home = absoluteFromEnvironment("HOME"); !home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

bool isOwnPrivateFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// In a sticky folder only a file's owner (and the folder's) may remove it;
// a sticky folder of another ordinary user is no safer than its owner.
bool isSharedStickyFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && (info.st_uid == 0 || info.st_uid == ::geteuid());
}

bool statFolder(const std::filesystem::path& folder, struct stat& info)
{
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0;
}
}

std::filesystem::path executableFolder()
{
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return exe.parent_path();
}

std::filesystem::path userDataHome()
{
    if (auto data = absoluteFromEnvironment("XDG_DATA_HOME"); !data.empty())
        return data;
    auto home = homeFolder();
    return home.empty() ? home : home / ".local" / "share";
}

std::filesystem::path userRuntimeFolder()
{
    std::filesystem::path runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR");
    struct stat info;
    if (!statFolder(runtime, info) || !isOwnPrivateFolder(info))
        return {};
    return runtime;
}

std::vector<std::filesystem::path> userLockFiles(const std::string& name)
{
    std::vector<std::filesystem::path> files;
    if (const std::filesystem::path runtime = userRuntimeFolder(); !runtime.empty())
        files.push_back(runtime / (name + ".lock"));
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    struct stat info;
    if (!error && temporary.is_absolute() && statFolder(temporary, info) &&
        (isSharedStickyFolder(info) || isOwnPrivateFolder(info)))
        files.push_back(temporary / (name + "-" + std::to_string(::geteuid()) + ".lock"));
    return files;
}
}
