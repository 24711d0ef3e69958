/*
 * Saves the thread's group mask before replacing it and restores it on destruction, so nested
 * scopes must end in reverse order.
 */
#include "engine/externals/rs/thread_groups_scope.h"

#include "engine/externals/rs/resource_system.h"

namespace Rs
{
ThreadGroupsScope::ThreadGroupsScope(std::optional<std::uint64_t> mask)
    : previous_(ResourceSystem::instance().getThreadGroups())
{
    ResourceSystem::instance().setThreadGroups(mask);
}

ThreadGroupsScope::~ThreadGroupsScope()
{
    ResourceSystem::instance().setThreadGroups(previous_);
}
}
