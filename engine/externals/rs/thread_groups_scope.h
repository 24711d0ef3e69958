#pragma once

#include <cstdint>
#include <optional>

namespace Rs
{
// Makes the given groups (the static group when none) the calling thread's
// current groups for as long as it lives; resources requested meanwhile
// join them.
class ThreadGroupsScope
{
public:
    explicit ThreadGroupsScope(std::optional<std::uint64_t> mask = std::nullopt);
    ~ThreadGroupsScope();
    ThreadGroupsScope(const ThreadGroupsScope&) = delete;
    ThreadGroupsScope& operator=(const ThreadGroupsScope&) = delete;

private:
    std::uint64_t previous_;
};
}
