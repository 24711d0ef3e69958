#pragma once

#include "engine/externals/rs/intrusive_ptr_hook.h"
#include "engine/externals/rs/loading_resource.h"
#include "engine/externals/rs/resource_inst.h"

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/intrusive/list.hpp>
#include <boost/intrusive/set_hook.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Rs
{
class ResourceMan;
class ResourceQueue;

// A named resource of one manager, tagged with the groups that hold it.
class Resource : public LoadingResource, public virtual IntrusivePtrHook
{
public:
    Resource(ResourceMan& manager, const CrcString& name);
    ~Resource() override;

    const CrcString& getName() const { return name_; }
    ResourceMan& getManager() const { return manager_; }

    // Masks and priorities change under the manager's mutex; readers
    // elsewhere take a snapshot.
    std::uint64_t getGroupMask() const { return groupMask_.load(std::memory_order_relaxed); }
    std::uint32_t getPriority() const { return priority_.load(std::memory_order_relaxed); }

    // Tells every handle, in the order they were bound, on the main thread;
    // one made in a loader step still running is told once the step ends.
    void notifyInstancesReloaded();
    // Tells the handles put off that way whose steps have ended; true while
    // some still wait.
    bool notifyPutOffInstances();

    // Resources this one requested while it loaded on a loader thread.
    void addDependencies(const std::vector<Resource*>& dependencies);
    Resource* getDependency(std::size_t index) const;

protected:
    const char* getLoadingName() const override { return name_.text.c_str(); }

private:
    friend class ResourceMan;
    friend class ResourceInst;

    void linkInstance(ResourceInst& inst, const LoaderStep& madeIn);
    void unlinkInstance(ResourceInst& inst);

    friend class ResourceQueue;

    // Returns whether some handle was put off.
    bool tellInstances(bool putOffOnly);

    using InstanceList =
        boost::intrusive::list<ResourceInst,
                               boost::intrusive::member_hook<ResourceInst, boost::intrusive::list_member_hook<>,
                                                             &ResourceInst::instanceHook_>>;

    // Where the resource sits in a work queue and the key it is ordered by
    // there; guarded by that queue's mutex.
    struct QueuePlace
    {
        ResourceQueue* queue = nullptr;
        std::uint32_t priority = 0;
        LoadingTask task = LT_Loading;
        // Queued again by its own step, or an unload: the loader threads
        // take it also while they hold back (ResourceSystem::setHeldBytesBound).
        bool underway = false;
    };

    boost::intrusive::set_member_hook<> managerHook_;
    ResourceMan& manager_;
    const CrcString name_;
    std::atomic<std::uint64_t> groupMask_{0};
    std::atomic<std::uint32_t> priority_{0};
    InstanceList instances_;
    std::mutex instancesMutex_;
    // The handle to tell next while a notification runs unlocked; a handle
    // that leaves the list moves it on.
    ResourceInst* nextToNotify_ = nullptr;
    // The handle being told and the thread telling it: another thread that
    // releases that handle waits until it has been told, so it is never
    // destroyed under its own notification.
    ResourceInst* beingNotified_ = nullptr;
    std::thread::id notifyingThread_;
    std::condition_variable notificationDone_;
    mutable std::mutex dependenciesMutex_;
    std::vector<Resource*> dependencies_;
    QueuePlace queuePlace_;
};
}
