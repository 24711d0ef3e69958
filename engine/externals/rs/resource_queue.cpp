/*
 * Keeps waiting resources in an intrusive list sorted by a key copied into each resource's
 * queuePlace_. Since the key is a copy, a changed priority or task moves nothing by itself: it
 * raises a flag, and the next resortIfRequested sorts again. The queue pointer in queuePlace_
 * tells which list holds the resource, so whatever unlinks one also clears that pointer.
 */
#include "engine/externals/rs/resource_queue.h"

#include <algorithm>

namespace Rs
{
ResourceQueue::~ResourceQueue()
{
    unlinkAll();
}

bool ResourceQueue::goesBefore(const Resource& a, const Resource& b)
{
    const Resource::QueuePlace& x = a.queuePlace_;
    const Resource::QueuePlace& y = b.queuePlace_;
    if (x.priority != y.priority)
        return x.priority < y.priority;
    return x.task == LT_Loading && y.task != LT_Loading;
}

void ResourceQueue::insert(Resource& resource, LoadingTask task, bool continued)
{
    resource.queuePlace_ = {this, resource.getPriority(), task, continued || task == LT_Unloading};
    // Stops at the first entry the newcomer strictly precedes, so equal keys stay in arrival
    // order. With a load and an unload queued at priority 2, a new priority 2 load lands between
    // them.
    const auto position =
        std::find_if(list_.begin(), list_.end(), [&](const Resource& queued) { return goesBefore(resource, queued); });
    list_.insert(position, resource);
}

Resource* ResourceQueue::popFront()
{
    if (list_.empty())
        return nullptr;
    Resource& front = list_.front();
    list_.pop_front();
    front.queuePlace_.queue = nullptr;
    return &front;
}

Resource* ResourceQueue::popFirstUnderway()
{
    const auto found =
        std::find_if(list_.begin(), list_.end(), [](const Resource& queued) { return queued.queuePlace_.underway; });
    if (found == list_.end())
        return nullptr;
    Resource& resource = *found;
    list_.erase(found);
    resource.queuePlace_.queue = nullptr;
    return &resource;
}

bool ResourceQueue::anyUnderway() const
{
    return std::any_of(list_.begin(), list_.end(), [](const Resource& queued) { return queued.queuePlace_.underway; });
}

bool ResourceQueue::remove(Resource& resource)
{
    if (!contains(resource))
        return false;
    list_.erase(list_.iterator_to(resource));
    resource.queuePlace_.queue = nullptr;
    return true;
}

void ResourceQueue::updateTask(Resource& resource, LoadingTask task)
{
    if (!contains(resource) || resource.queuePlace_.task == task)
        return;
    resource.queuePlace_.task = task;
    // Once set, underway stays set while the resource waits here, even if the task turns back to
    // loading.
    resource.queuePlace_.underway = resource.queuePlace_.underway || task == LT_Unloading;
    requestResort();
}

void ResourceQueue::resortIfRequested()
{
    // Cleared before sorting: a priority changed meanwhile asks again.
    if (!resortRequested_.exchange(false, std::memory_order_acq_rel))
        return;
    for (Resource& resource : list_)
        resource.queuePlace_.priority = resource.getPriority();
    list_.sort(&ResourceQueue::goesBefore); // stable
}

void ResourceQueue::unlinkAll()
{
    // Unlinks without deleting; the list does not own its resources.
    list_.clear_and_dispose([](Resource* resource) { resource->queuePlace_.queue = nullptr; });
}
}
