/*
 * Keeps one manager's resources in a tree by name and ties their loading to groups. A load request
 * tags the resource with the calling thread's groups and then hands a job to the resource system,
 * which does the loading. When removeGroups takes the last group away, an unload is planned but
 * the resource stays in the tree. Removal takes it out of the tree first and then plans an unload
 * that also lets the resource go. The tree and the group masks are changed here under the
 * manager's mutex.
 */
#include "engine/externals/rs/resource_man.h"

#include "engine/externals/rs/resource_system.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <vector>

namespace Rs
{
ResourceMan::ResourceMan()
{
    ResourceSystem::instance().registerManager(*this);
}

ResourceMan::~ResourceMan()
{
    removeAllResourcesNow();
    ResourceSystem::instance().unregisterManager(*this);
}

boost::intrusive_ptr<Resource> ResourceMan::findOrCreateResource(const CrcString& name)
{
    // One lock spans lookup and insertion, so two threads asking for the same name get the same
    // resource.
    std::lock_guard lock(mutex_);
    const auto found = resources_.find(name.crc);
    if (found != resources_.end())
        return &*found;
    Resource* resource = createResource(name);
    intrusive_ptr_add_ref(resource); // the tree's reference
    resources_.insert(*resource);
    return resource;
}

void ResourceMan::loadResourceAsync(Resource& resource)
{
    ResourceSystem& system = ResourceSystem::instance();
    const std::uint64_t groups = system.getThreadGroups();
    system.addThreadDependency(resource);
    // The groups go on first: no unload is planned after the test below.
    addGroups(resource, groups);
    if (resource.isLoaded())
    {
        // A loaded resource needs no job, yet what it depends on must carry the new groups too, or
        // removing the older ones would unload it.
        addGroupsRecursively(resource, groups);
        return;
    }
    system.addResourceToAsyncProcessList(resource, PJ_Load);
}

void ResourceMan::loadResourceNow(Resource& resource)
{
    ResourceSystem& system = ResourceSystem::instance();
    const std::uint64_t groups = system.getThreadGroups();
    system.addThreadDependency(resource);
    addGroups(resource, groups);
    system.processResourceNow(resource, PJ_Load);
    addGroupsRecursively(resource, groups);
}

void ResourceMan::removeGroups(std::uint64_t mask)
{
    std::lock_guard lock(mutex_);
    for (Resource& resource : resources_)
    {
        const std::uint64_t groups = resource.getGroupMask();
        if (!(groups & mask))
            continue;
        // With groups 6 and mask 2, bit 4 remains and no unload is planned; with mask 6 nothing
        // remains and one is.
        setGroupMask(resource, groups & ~mask);
        if ((groups & ~mask) == 0)
            ResourceSystem::instance().addResourceToAsyncProcessList(resource, PJ_Unload);
    }
}

void ResourceMan::copyGroups(std::uint64_t sourceMask, std::uint64_t destinationMask)
{
    ORB_CHECK(sourceMask > 0);
    std::lock_guard lock(mutex_);
    for (Resource& resource : resources_)
        if (resource.getGroupMask() & sourceMask)
            setGroupMask(resource, resource.getGroupMask() | destinationMask);
}

// Unlike removeGroups, this plans no unload, so a resource left without groups keeps its loading
// state.
void ResourceMan::clearGroups(std::uint64_t mask)
{
    std::lock_guard lock(mutex_);
    for (Resource& resource : resources_)
        if (resource.getGroupMask() & mask)
            setGroupMask(resource, resource.getGroupMask() & ~mask);
}

void ResourceMan::updatePriorities(std::uint64_t mask)
{
    std::lock_guard lock(mutex_);
    // Storing the mask unchanged makes setGroupMask look up its priority again.
    for (Resource& resource : resources_)
        if (resource.getGroupMask() & mask)
            setGroupMask(resource, resource.getGroupMask());
}

void ResourceMan::enumGroupResources(std::uint64_t groupMask, const std::function<void(Resource&)>& function)
{
    ORB_CHECK(groupMask > 0);
    std::lock_guard lock(mutex_);
    for (Resource& resource : resources_)
        if (resource.getGroupMask() & groupMask)
            function(resource);
}

void ResourceMan::removeResourceAsync(Resource& resource)
{
    if (takeOutOfTree(resource))
        ResourceSystem::instance().addResourceToAsyncProcessList(resource, PJ_UnloadAndRelease);
}

void ResourceMan::removeResourceNow(Resource& resource)
{
    if (takeOutOfTree(resource))
        ResourceSystem::instance().processResourceNow(resource, PJ_UnloadAndRelease);
}

void ResourceMan::removeAllResourcesNow()
{
    for (;;)
    {
        // The mutex is let go before each removal because takeOutOfTree locks it itself, and this
        // pointer keeps the resource alive until the removal is over.
        boost::intrusive_ptr<Resource> first;
        {
            std::lock_guard lock(mutex_);
            if (resources_.empty())
                return;
            first = &*resources_.begin();
        }
        removeResourceNow(*first);
    }
}

void ResourceMan::forEachResource(const std::function<void(Resource&)>& function)
{
    std::lock_guard lock(mutex_);
    for (Resource& resource : resources_)
        function(resource);
}

void ResourceMan::addGroups(Resource& resource, std::uint64_t groups)
{
    // A dependency may belong to another manager, whose mutex guards its mask, so the lock taken
    // is that manager's and not this one's.
    ResourceMan& manager = resource.getManager();
    std::lock_guard lock(manager.mutex_);
    manager.setGroupMask(resource, resource.getGroupMask() | groups);
}

void ResourceMan::addGroupsRecursively(Resource& resource, std::uint64_t groups)
{
    addGroups(resource, groups);
    if (!resource.getDependency(0))
        return;
    // Dependencies may form a cycle; each resource is visited once.
    std::vector<Resource*> visited{&resource};
    std::vector<Resource*> pending{&resource};
    while (!pending.empty())
    {
        Resource* const current = pending.back();
        pending.pop_back();
        for (std::size_t index = 0; Resource* dependency = current->getDependency(index); ++index)
        {
            if (std::find(visited.begin(), visited.end(), dependency) != visited.end())
                continue;
            visited.push_back(dependency);
            addGroups(*dependency, groups);
            pending.push_back(dependency);
        }
    }
}

void ResourceMan::setGroupMask(Resource& resource, std::uint64_t mask)
{
    ResourceSystem& system = ResourceSystem::instance();
    resource.groupMask_.store(mask, std::memory_order_relaxed);
    const std::uint32_t priority = system.getGroupsPriority(mask);
    // Work queues are ordered by priority, so a resort is requested only when the value has really
    // changed.
    if (resource.priority_.exchange(priority, std::memory_order_relaxed) != priority)
        system.requestResorts();
}

bool ResourceMan::takeOutOfTree(Resource& resource)
{
    std::lock_guard lock(mutex_);
    // Of two removals of one resource only the first finds it linked, so the releasing unload is
    // planned once.
    if (&resource.getManager() != this || !resource.managerHook_.is_linked())
        return false;
    resources_.erase(resources_.iterator_to(resource));
    return true;
}
}
