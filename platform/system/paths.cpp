#include "platform/system/paths.h"

#include <cstdlib>
#include <pwd.h>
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
    if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime;
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}
}
