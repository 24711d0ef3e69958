#include "rs/resource.h"

#include <algorithm>

namespace Rs
{
Resource::Resource(ResourceMan& manager, const CrcString& name) : manager_(manager), name_(name)
{
}

Resource::~Resource()
{
    // Handles left behind are unlinked without being told.
    instances_.clear();
}

void Resource::notifyInstancesReloaded()
{
    // A handle may release itself when told, so step past it first.
    for (auto it = instances_.begin(); it != instances_.end();)
        (it++)->onResourceReloaded();
}

void Resource::addDependencies(const std::vector<Resource*>& dependencies)
{
    std::lock_guard lock(dependenciesMutex_);
    // A reload requests the same resources again; keep each once.
    for (Resource* dependency : dependencies)
        if (std::find(dependencies_.begin(), dependencies_.end(), dependency) == dependencies_.end())
            dependencies_.push_back(dependency);
}

Resource* Resource::getDependency(std::size_t index) const
{
    std::lock_guard lock(dependenciesMutex_);
    return index < dependencies_.size() ? dependencies_[index] : nullptr;
}
}
