#pragma once

#include "engine/externals/rs/loading_types.h"
#include "engine/externals/rs/owned_mutex.h"

#include <boost/intrusive/list_hook.hpp>

#include <mutex>
#include <optional>

namespace Rs
{
class ResourceSystem;

// The loading state machine of a resource: turns planned jobs into loading
// tasks and runs each task in iterations that a subclass implements.
//
// The queue mutex guards every field below and the list hook; the loading
// mutex is held by whoever runs an iteration. Lock order: see
// resource_system.h.
class LoadingResource : public boost::intrusive::list_base_hook<>
{
public:
    LoadingResource() = default;
    LoadingResource(const LoadingResource&) = delete;
    LoadingResource& operator=(const LoadingResource&) = delete;
    virtual ~LoadingResource() = default;

    // The caller holds the queue mutex. Applies the job at once unless the
    // current task must end first.
    void setPlannedJob(PlannedJob job);
    void applyPlannedJob();

    // The caller holds the queue mutex.
    LoadIterationType getLoadIterationType();

    // Runs one iteration of the current task; the caller holds the queue
    // mutex (and the loading mutex). When queueLock is given the queue mutex
    // is released while the iteration itself runs. An iteration that throws
    // is logged and fails its task.
    IterationResult doLoadingIteration(std::unique_lock<OwnedMutex>* queueLock);

    // Loaded means the last task that ran to its end was a load and no job is
    // pending. False while another thread holds the queue mutex.
    bool isLoaded();

    OwnedMutex& getQueueMutex() { return loadingQueueMutex_; }

protected:
    virtual LoadIterationType getLoadingIterationTypeImpl(LoadingTask task) = 0;
    virtual IterationResult doLoadingIterationImpl(LoadingTask task) = 0;
    // Names the resource in the error logged when an iteration throws.
    virtual const char* getLoadingName() const = 0;

private:
    friend class ResourceSystem;

    IterationResult runIteration(LoadingTask task);
    IterationResult endTask(LoadingTask task, IterationResult result);

    OwnedMutex loadingQueueMutex_;
    std::mutex loadingMutex_;
    std::optional<LoadingTask> stableState_ = LT_Unloading;
    std::optional<LoadingTask> currentTask_;
    std::optional<LoadingTask> nextTask_;
    bool releaseWhenUnloaded_ = false;
    bool iterationRunning_ = false;
    std::optional<PlannedJob> plannedJob_;
    // The resource system has it in hand: queued, or taken from a queue by a
    // thread that runs or drops it. Only that thread clears it.
    bool scheduled_ = false;
};
}
