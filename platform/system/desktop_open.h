#pragma once

#include <optional>
#include <string>

namespace Platform
{
// Hands a file to the desktop's opener, "xdg-open" found on PATH, as the one
// argument of its argument vector: no shell reads the path, so spaces,
// quotes and the like stay part of it. Returns at once with the opener's
// process id (none when it could not be started); a thread of its own
// reaps the opener when it ends.
std::optional<int> openWithDesktop(const std::string& path);
}
