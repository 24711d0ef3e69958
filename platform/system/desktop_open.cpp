#include "platform/system/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace Platform
{
namespace
{
constexpr const char* opener = "xdg-open";
}

std::optional<int> openWithDesktop(const std::string& path)
{
    std::string program = opener;
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return std::nullopt;
    // The opener may wait for what it starts; nobody waits for it here.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return pid;
}
}
