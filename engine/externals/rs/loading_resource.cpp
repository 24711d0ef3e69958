/*
 * Turns planned jobs into load and unload tasks and steps through them. A job sets the current
 * task and, for a reload, a follow-up; each iteration works on the current task. When that ends,
 * the follow-up comes first, then a waiting job, and with neither the resource comes to rest,
 * unless it is being released, which drops both. The queue mutex may be let go while an iteration
 * runs, so a job planned meanwhile waits until the task ends.
 */
#include "engine/externals/rs/loading_resource.h"

#include "engine/internals/logger/logger.h"

#include <exception>

namespace Rs
{
void LoadingResource::setPlannedJob(PlannedJob job)
{
    ORB_CHECK(loadingQueueMutex_.heldByCurrentThread());
    plannedJob_ = job;
    // A load waits for an unload under way to finish, while an unload or reload replaces the
    // current task at once between iterations. A job planned while another still waits overwrites
    // it, so the last one wins.
    const bool mustWait = currentTask_ && (iterationRunning_ || (job == PJ_Load && *currentTask_ == LT_Unloading));
    if (!mustWait)
        applyPlannedJob();
}

void LoadingResource::applyPlannedJob()
{
    ORB_CHECK(plannedJob_);
    if (!plannedJob_)
        return;
    switch (*plannedJob_)
    {
    case PJ_Load:
        currentTask_ = LT_Loading;
        nextTask_.reset();
        break;
    case PJ_Reload:
        currentTask_ = LT_Unloading;
        nextTask_ = LT_Loading;
        break;
    case PJ_Unload:
        currentTask_ = LT_Unloading;
        nextTask_.reset();
        break;
    case PJ_UnloadAndRelease:
        currentTask_ = LT_Unloading;
        nextTask_.reset();
        releaseWhenUnloaded_ = true;
        break;
    default:
        ORB_NOENTRY();
        plannedJob_.reset();
        return;
    }
    // With no stable state, isLoaded answers false from here until a task ends with nothing left
    // to follow it.
    stableState_.reset();
    plannedJob_.reset();
}

LoadIterationType LoadingResource::getLoadIterationType()
{
    ORB_CHECK(currentTask_);
    return getLoadingIterationTypeImpl(currentTask_.value_or(LT_Unloading));
}

IterationResult LoadingResource::doLoadingIteration(std::unique_lock<OwnedMutex>* queueLock)
{
    ORB_CHECK(currentTask_);
    if (!currentTask_)
        return IR_Done;
    const LoadingTask task = *currentTask_;
    iterationRunning_ = true;
    if (queueLock)
        queueLock->unlock();
    const IterationResult result = runIteration(task);
    if (queueLock)
        queueLock->lock();
    iterationRunning_ = false;
    if (!taskEnded(result))
        return result;
    return endTask(task, result);
}

IterationResult LoadingResource::runIteration(LoadingTask task)
{
    // A loader that throws must not take its thread, and with it the game,
    // down: its task fails like any other failed iteration.
    const char* const step = task == LT_Loading ? "load" : "unload";
    try
    {
        return doLoadingIterationImpl(task);
    }
    catch (const std::exception& error)
    {
        ORB_LOG_ERROR("Resource '%s' %s step threw: %s", getLoadingName(), step, error.what());
    }
    catch (...)
    {
        ORB_LOG_ERROR("Resource '%s' %s step threw an unknown exception", getLoadingName(), step);
    }
    return IR_Failed;
}

IterationResult LoadingResource::endTask(LoadingTask task, IterationResult result)
{
    if (releaseWhenUnloaded_)
    {
        // Nothing else runs on a resource that is let go: the system drops
        // its reference as soon as this returns.
        currentTask_.reset();
        nextTask_.reset();
        plannedJob_.reset();
        stableState_ = LT_Unloading;
        return IR_Done;
    }
    if (nextTask_)
    {
        currentTask_ = nextTask_;
        nextTask_.reset();
        // Asks for more iterations even when the ended task failed, so a reload goes on to its
        // load after a failed unload.
        return IR_MoreIterations;
    }
    if (plannedJob_)
    {
        applyPlannedJob();
        return IR_MoreIterations;
    }
    stableState_ = task;
    currentTask_.reset();
    return result;
}

bool LoadingResource::isLoaded()
{
    // The owner must not reach the try_lock below, which is undefined for a thread that already
    // holds a std::mutex.
    if (loadingQueueMutex_.heldByCurrentThread())
        return stableState_ == LT_Loading;
    std::unique_lock lock(loadingQueueMutex_, std::try_to_lock);
    return lock && stableState_ == LT_Loading;
}
}
