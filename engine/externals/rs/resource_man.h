#pragma once

#include "engine/externals/rs/resource.h"

#include <boost/intrusive/list_hook.hpp>
#include <boost/intrusive/set.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <mutex>

namespace Rs
{
// The per-type map from name key to resource. It creates resources on first
// request, gives them the requesting thread's groups, queues or runs their
// loading and unloads those no group holds any more. Managers are created
// and destroyed on the main thread, while the resource system exists.
//
// Its mutex guards the tree and the masks and priorities of its resources.
class ResourceMan
{
public:
    ResourceMan();
    ResourceMan(const ResourceMan&) = delete;
    ResourceMan& operator=(const ResourceMan&) = delete;
    // Unloads every resource still held, on the calling thread.
    virtual ~ResourceMan();

    virtual Resource* createResource(const CrcString& name) = 0;

    // The name is already normalised; names with one CRC share a resource.
    boost::intrusive_ptr<Resource> findOrCreateResource(const CrcString& name);

    void loadResourceAsync(Resource& resource);
    void loadResourceNow(Resource& resource);

    // Clears the mask's bits; a resource left without groups is unloaded but
    // stays known under its name.
    void removeGroups(std::uint64_t mask);
    void copyGroups(std::uint64_t sourceMask, std::uint64_t destinationMask);
    // Clears the mask's bits and unloads nothing (a group being released).
    void clearGroups(std::uint64_t mask);
    // Recomputes the priority of every resource sharing a bit with the mask.
    void updatePriorities(std::uint64_t mask);
    // Calls the function under the manager's mutex, in key order: it must
    // not call back into this manager.
    void enumGroupResources(std::uint64_t groupMask, const std::function<void(Resource&)>& function);

    // Takes the resource out of the map and hands the map's reference to the
    // resource system, which drops it once the resource is unloaded.
    void removeResourceAsync(Resource& resource);
    void removeResourceNow(Resource& resource);

    boost::intrusive::list_member_hook<> systemHook_;

protected:
    // Unloads and lets go of every resource; typed managers call it before
    // they destroy what their resources' unloading needs.
    void removeAllResourcesNow();
    void forEachResource(const std::function<void(Resource&)>& function);

private:
    struct KeyOfResource
    {
        using type = std::uint32_t;
        type operator()(const Resource& resource) const { return resource.getName().crc; }
    };

    using Tree = boost::intrusive::set<
        Resource, boost::intrusive::member_hook<Resource, boost::intrusive::set_member_hook<>, &Resource::managerHook_>,
        boost::intrusive::key_of_value<KeyOfResource>>;

    // Both need the resource's manager mutex, which they take themselves.
    static void addGroups(Resource& resource, std::uint64_t groups);
    static void addGroupsRecursively(Resource& resource, std::uint64_t groups);
    void setGroupMask(Resource& resource, std::uint64_t mask); // mutex held
    bool takeOutOfTree(Resource& resource);

    std::mutex mutex_;
    Tree resources_;
};

// A manager whose resources are all of type T, built as T (manager, name).
template <class T>
class ResourceManTyped : public ResourceMan
{
public:
    Resource* createResource(const CrcString& name) override { return new T(*this, name); }
};
}
