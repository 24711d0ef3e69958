#pragma once

#include "engine/externals/rs/resource.h"

#include <boost/intrusive/list.hpp>

#include <atomic>
#include <mutex>

namespace Rs
{
// One of the resource system's two work lists, ordered by priority and, at
// equal priority, loads before unloads; equal keys keep their queueing order.
// Every operation but requestResort needs mutex() held. A resource's key is
// taken when it is queued and refreshed when the list is re-sorted.
class ResourceQueue
{
public:
    ResourceQueue() = default;
    ResourceQueue(const ResourceQueue&) = delete;
    ResourceQueue& operator=(const ResourceQueue&) = delete;
    ~ResourceQueue();

    std::mutex& mutex() { return mutex_; }

    // The caller also holds the resource's queue mutex (for its task).
    // continued: queued again after a step of its task.
    void insert(Resource& resource, LoadingTask task, bool continued = false);
    // Null when empty.
    Resource* popFront();
    // The first resource whose task is under way; null when there is none.
    Resource* popFirstUnderway();
    bool anyUnderway() const;
    bool contains(const Resource& resource) const { return resource.queuePlace_.queue == this; }
    // Returns whether the resource was queued here.
    bool remove(Resource& resource);
    // The resource's task changed while it waited here.
    void updateTask(Resource& resource, LoadingTask task);

    // Safe without the mutex: priorities change under other locks.
    void requestResort() { resortRequested_.store(true, std::memory_order_release); }
    void resortIfRequested();

    bool empty() const { return list_.empty(); }

    template <class Predicate>
    bool anyOf(Predicate predicate) const
    {
        for (const Resource& resource : list_)
            if (predicate(resource))
                return true;
        return false;
    }

    // Drops every resource without running or releasing it.
    void unlinkAll();

private:
    using List = boost::intrusive::list<Resource, boost::intrusive::base_hook<boost::intrusive::list_base_hook<>>>;

    static bool goesBefore(const Resource& a, const Resource& b);

    std::mutex mutex_;
    List list_;
    std::atomic<bool> resortRequested_{false};
};
}
