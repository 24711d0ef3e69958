#pragma once

#include <filesystem>
#include <functional>

// Permissions do not bind root, and CI runs the tests as root: what needs
// them to bind runs in a forked child as the unprivileged user and group 65534.
namespace UnprivilegedUser
{
constexpr unsigned id = 65534;

// Gives the folder and everything in it to that user (when running as root).
void handOver(const std::filesystem::path& folder);

// Runs body in a child process as that user, or as the current user when it
// is not root. Expectations that fail in the child are printed there and
// fail the calling test here, as does a child that does not end normally.
void run(const std::function<void()>& body);
}
