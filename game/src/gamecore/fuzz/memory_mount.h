#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace FuzzSupport
{
using MemoryFiles = std::vector<std::pair<std::string, std::string_view>>;

// Files served from memory for a fuzzer: a stored zip of them that PhysicsFS
// mounts at mountPoint until this goes. The file texts are copied in.
class MemoryMount
{
public:
    explicit MemoryMount(const MemoryFiles& files, const char* mountPoint = "/");
    ~MemoryMount();
    MemoryMount(const MemoryMount&) = delete;
    MemoryMount& operator=(const MemoryMount&) = delete;

private:
    std::string archive_;
    std::string name_;
};
}
