/*
 * Runs loading and unloading one iteration at a time, split between loader threads and the main
 * thread. A planned job puts its resource in the list for the kind of thread the next iteration
 * needs; a loader thread or the main-thread pass takes it, runs one iteration and queues it again,
 * perhaps in the other list, until the task ends. The scheduled_ flag spans that whole trip, so
 * further requests only change the job. Group changes go through the managers and then ask both
 * lists to re-sort. The asynchronous list's mutex also guards the state the loader threads wait
 * on.
 */
#include "engine/externals/rs/resource_system.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Rs
{
namespace
{
// Counts in whole microseconds before dividing, so fractions of a millisecond survive: 1500
// microseconds give 1.5.
float millisecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1000.0f;
}
}

ResourceSystem* ResourceSystem::instance_ = nullptr;
// Set for the whole run of a loader thread, but on a pumping thread only during
// processLoaderIteration.
thread_local ResourceSystem::LoaderRecord* ResourceSystem::currentLoader_ = nullptr;
thread_local std::optional<std::uint64_t> ResourceSystem::ownThreadGroups_;

void ResourceSystem::initialize(std::optional<int> threadCount)
{
    ORB_CHECK(!instance_);
    if (instance_)
        return;
    instance_ = new ResourceSystem(threadCount);
}

ResourceSystem& ResourceSystem::instance()
{
    ORB_CHECK(instance_);
    return *instance_;
}

void ResourceSystem::shutdown()
{
    ORB_CHECK(instance_);
    // The pointer stays valid while the loader threads finish their
    // iterations, which may still reach the system.
    delete instance_;
    instance_ = nullptr;
}

// The static group is made in the initialiser list, which works because groups_ is declared, and
// so constructed, before staticGroup_.
ResourceSystem::ResourceSystem(std::optional<int> threadCount) : staticGroup_(groups_.createGroup())
{
    ORB_CHECK(staticGroup_);
    mainThreadGroups_ = getStaticGroupMask();
    pumpRecord_.currentGroups = getStaticGroupMask();

    const int numCPUs = static_cast<int>(std::thread::hardware_concurrency());
    ORB_CHECK(numCPUs > 0);
    // With no count given, 8 hardware threads start 7 loaders and 1 still starts one; a negative
    // count becomes 0.
    numThreads_ = std::max(threadCount.value_or(std::max(numCPUs - 1, 1)), 0);
    ORB_LOG_INFO("ResourceSystem: Found %d processors. Starting %d threads", numCPUs, numThreads_);

    // Every record exists before the first thread starts: threadFunc indexes loaders_ without a
    // lock, and a later push_back could move the vector's storage under it.
    for (int index = 0; index < numThreads_; ++index)
    {
        loaders_.push_back(std::make_unique<LoaderRecord>());
        loaders_.back()->currentGroups = getStaticGroupMask();
    }
    for (int index = 0; index < numThreads_; ++index)
        loaders_[index]->thread = std::thread(&ResourceSystem::threadFunc, this, index);
}

ResourceSystem::~ResourceSystem()
{
    {
        // Set under the mutex the loaders wait with, so a loader that has just read stop_ as false
        // is already waiting when the notification comes and cannot miss it.
        std::lock_guard lock(asyncQueue_.mutex());
        stop_ = true;
    }
    workAvailable_.notify_all();
    for (const std::unique_ptr<LoaderRecord>& loader : loaders_)
        loader->thread.join();

    // Only after the joins: no loader step can still be reading retired content or using the lists
    // emptied below.
    putOffNotifications_.clear();
    retired_.clear();
    budget_.reset();
    previousPassEnd_.reset();
    // What is still queued stays unprocessed and unreleased.
    for (ResourceQueue* queue : {&asyncQueue_, &mainThreadQueue_})
    {
        std::lock_guard lock(queue->mutex());
        while (Resource* resource = queue->popFront())
            resource->scheduled_ = false;
    }
    std::lock_guard lock(managersMutex_);
    managers_.clear();
}

std::optional<Group> ResourceSystem::createGroup()
{
    return groups_.createGroup();
}

void ResourceSystem::releaseGroup(const Group& group)
{
    {
        // The bit leaves every resource before the group goes back to the table, so whoever is
        // given that bit next does not inherit this group's resources.
        std::lock_guard lock(managersMutex_);
        for (ResourceMan& manager : managers_)
            manager.clearGroups(group.mask_);
    }
    requestResorts();
    groups_.releaseGroup(group);
}

void ResourceSystem::clearGroup(const Group& group)
{
    {
        std::lock_guard lock(managersMutex_);
        for (ResourceMan& manager : managers_)
            manager.clearGroups(group.mask_);
    }
    requestResorts();
}

void ResourceSystem::setGroupPriority(const Group& group, std::uint32_t priority)
{
    if (!groups_.setGroupPriority(group, priority))
        return;
    {
        std::lock_guard lock(managersMutex_);
        for (ResourceMan& manager : managers_)
            manager.updatePriorities(group.mask_);
    }
    // The managers have updated the resources, but the lists still sort by the priority copied at
    // queueing time, hence the request.
    requestResorts();
}

std::uint32_t ResourceSystem::getGroupsPriority(std::uint64_t mask) const
{
    return groups_.getGroupsPriority(mask);
}

void ResourceSystem::copyGroups(std::uint64_t sourceMask, std::uint64_t destinationMask)
{
    ORB_CHECK(sourceMask > 0);
    {
        std::lock_guard lock(managersMutex_);
        for (ResourceMan& manager : managers_)
            manager.copyGroups(sourceMask, destinationMask);
    }
    requestResorts();
}

void ResourceSystem::unloadGroups(std::uint64_t mask)
{
    {
        std::lock_guard lock(managersMutex_);
        for (ResourceMan& manager : managers_)
            manager.removeGroups(mask);
    }
    requestResorts();
}

// Tells that nothing sharing a bit with the mask is waiting or running, not that each load
// succeeded: a failed load has left the lists too. With mask 6, a queued resource in groups 4
// gives 4 & 6 = 4, so the answer is false.
bool ResourceSystem::areGroupsLoaded(std::uint64_t mask)
{
    return !anyQueuedOrRunning([mask](const Resource& resource) { return (resource.getGroupMask() & mask) != 0; });
}

bool ResourceSystem::hasUrgentWork()
{
    return anyQueuedOrRunning([](const Resource& resource) { return resource.getPriority() == 0; });
}

bool ResourceSystem::isIdle()
{
    return !anyQueuedOrRunning([](const Resource&) { return true; });
}

bool ResourceSystem::hasLoaderWork()
{
    std::lock_guard asyncLock(asyncQueue_.mutex());
    // The main-thread list is left out on purpose of the question asked here: a resource waiting
    // there counts again only when an iteration sends it back to the loaders.
    if (asyncQueue_.anyOf([](const Resource&) { return true; }) || pumpRecord_.currentResource)
        return true;
    return std::any_of(loaders_.begin(), loaders_.end(),
                       [](const std::unique_ptr<LoaderRecord>& loader) { return loader->currentResource != nullptr; });
}

template <class Predicate>
bool ResourceSystem::anyQueuedOrRunning(Predicate predicate)
{
    // Both locks together leave no gap for a resource to slip through. A taker records it as
    // current before letting go of the list's mutex, and clears that record only after
    // iterateTakenResource has queued it again if it had more to do.
    std::lock_guard asyncLock(asyncQueue_.mutex());
    std::lock_guard mainLock(mainThreadQueue_.mutex());
    if (asyncQueue_.anyOf(predicate) || mainThreadQueue_.anyOf(predicate))
        return true;
    if (currentMainThreadResource_ && predicate(*currentMainThreadResource_))
        return true;
    if (pumpRecord_.currentResource && predicate(*pumpRecord_.currentResource))
        return true;
    return std::any_of(loaders_.begin(), loaders_.end(), [&](const std::unique_ptr<LoaderRecord>& loader) {
        return loader->currentResource && predicate(*loader->currentResource);
    });
}

std::uint64_t ResourceSystem::getThreadGroups() const
{
    // Asked before the thread id, because the main thread may itself be pumping a loader step and
    // must then use the pump record's groups.
    if (currentLoader_)
        return currentLoader_->currentGroups;
    if (std::this_thread::get_id() == mainThread_)
        return mainThreadGroups_;
    return ownThreadGroups_.value_or(getStaticGroupMask());
}

void ResourceSystem::setThreadGroups(std::optional<std::uint64_t> mask)
{
    const std::uint64_t groups = mask.value_or(getStaticGroupMask());
    if (currentLoader_)
        currentLoader_->currentGroups = groups;
    else if (std::this_thread::get_id() == mainThread_)
        mainThreadGroups_ = groups;
    else
        ownThreadGroups_ = groups;
}

void ResourceSystem::addResourceToAsyncProcessList(Resource& resource, PlannedJob job)
{
    std::unique_lock queueLock(resource.loadingQueueMutex_);
    // Read before the job is planned, since it tells whether the resource already waits in a list
    // or is in some thread's hands. Queueing it again then would link one hook twice.
    const bool inHand = resource.scheduled_;
    resource.setPlannedJob(job);
    if (inHand)
    {
        // Whoever holds it picks the job up; a job applied at once may have
        // changed the task it waits with.
        if (!resource.iterationRunning_)
            updateQueuedTask(resource);
        return;
    }
    // Planning left no task, so there is nothing to run and the resource stays unscheduled.
    if (!resource.currentTask_)
        return;
    resource.scheduled_ = true;
    enqueue(resource, nextIterationType(resource));
}

IterationResult ResourceSystem::processResourceNow(Resource& resource, PlannedJob job)
{
    // Waits out an iteration running on another thread; holding this mutex to the end keeps others
    // from starting one in between.
    std::unique_lock loadingLock(resource.loadingMutex_);
    std::unique_lock queueLock(resource.loadingQueueMutex_);
    // A resource taken by a thread that has not locked it yet stays
    // scheduled: that thread finds its task ended and lets it go.
    if (takeOutOfQueues(resource))
        resource.scheduled_ = false;
    resource.setPlannedJob(job);
    IterationResult result = IR_MoreIterations;
    // Runs main-thread and loader-thread iterations alike on the calling thread, without going
    // through the lists.
    while (result == IR_MoreIterations)
        result = resource.doLoadingIteration(nullptr);
    // Read and cleared under the queue mutex, so the reference is dropped once. The drop itself
    // waits until both mutexes are unlocked, because it may destroy the resource that contains
    // them.
    const bool release = std::exchange(resource.releaseWhenUnloaded_, false);
    queueLock.unlock();
    loadingLock.unlock();
    if (release)
        intrusive_ptr_release(&resource);
    return result;
}

// Collects what a step asks for; iterateTakenResource hands the collection to the resource being
// iterated once its iteration returns. On a thread that is not running loader steps this does
// nothing.
void ResourceSystem::addThreadDependency(Resource& resource)
{
    if (currentLoader_)
        currentLoader_->newDependencies.push_back(&resource);
}

void ResourceSystem::retire(std::shared_ptr<void> replaced)
{
    Retired entry{std::move(replaced), {}};
    std::lock_guard lock(asyncQueue_.mutex());
    // Notes the step number beside the loader, because a loader that has finished and taken
    // another resource looks just as busy. If it was in step 7, the entry stops waiting for it as
    // soon as it is idle or in step 8.
    auto noteReader = [&entry](const LoaderRecord& loader) {
        if (loader.currentResource)
            entry.readers.emplace_back(&loader, loader.stepsBegun);
    };
    for (const std::unique_ptr<LoaderRecord>& loader : loaders_)
        noteReader(*loader);
    noteReader(pumpRecord_);
    if (!entry.readers.empty())
        retired_.push_back(std::move(entry));
    // Otherwise it goes with entry, after the lock.
}

bool ResourceSystem::stillRead(const Retired& retired) const
{
    return std::any_of(retired.readers.begin(), retired.readers.end(), [](const auto& reader) {
        return reader.first->currentResource && reader.first->stepsBegun == reader.second;
    });
}

void ResourceSystem::freeRetired()
{
    // Declared outside the locked block so that the freed objects' destructors run after the mutex
    // is let go and cannot hold up the loaders.
    std::vector<Retired> unread;
    {
        std::lock_guard lock(asyncQueue_.mutex());
        // Entries still being read move to the front and stay; the rest are moved out and erased.
        const auto read = std::stable_partition(retired_.begin(), retired_.end(),
                                                [this](const Retired& retired) { return stillRead(retired); });
        std::move(read, retired_.end(), std::back_inserter(unread));
        retired_.erase(read, retired_.end());
    }
}

LoaderStep ResourceSystem::currentStep()
{
    // Relaxed is enough: the calling thread itself wrote the number. Zero means it is between
    // steps.
    const std::uint64_t step = currentLoader_ ? currentLoader_->runningStep->load(std::memory_order_relaxed) : 0;
    if (step == 0)
        return {};
    return {currentLoader_->runningStep, step};
}

void ResourceSystem::notifyWhenStepsEnd(Resource& resource)
{
    // Listed once however often it is asked for; the entry's reference keeps the resource alive
    // until it has been told.
    if (std::find(putOffNotifications_.begin(), putOffNotifications_.end(), &resource) == putOffNotifications_.end())
        putOffNotifications_.emplace_back(&resource);
}

void ResourceSystem::notifyPutOffInstances()
{
    // A notification may put off handles again, or reach other resources.
    std::vector<boost::intrusive_ptr<Resource>> waiting = std::exchange(putOffNotifications_, {});
    // A true result means some handles still wait for a step, so the resource goes back on the
    // list for the next pass.
    for (const boost::intrusive_ptr<Resource>& resource : waiting)
        if (resource->notifyPutOffInstances())
            notifyWhenStepsEnd(*resource);
}

void ResourceSystem::processMainThreadIterations()
{
    // Old content goes only once no handle put off may still show it.
    notifyPutOffInstances();
    if (putOffNotifications_.empty())
        freeRetired();
    if (isSuspended())
        return;
    // Frame time runs from the end of the previous pass to the start of this one, so this pass's
    // own work is not counted in it. The first pass has no predecessor and gets 0.
    const Clock::time_point start = Clock::now();
    if (!previousPassEnd_)
        previousPassEnd_ = start;
    const float frameMs = millisecondsBetween(*previousPassEnd_, start);

    std::unique_lock lock(mainThreadQueue_.mutex());
    mainThreadQueue_.resortIfRequested();
    // The budget is tested between iterations, never inside one, so a long iteration can overrun
    // it. A resource that needs another main-thread iteration is queued again and may be taken
    // again in this same pass.
    while (!mainThreadQueue_.empty() && !budgetExhausted(start, frameMs))
    {
        boost::intrusive_ptr<Resource> resource(mainThreadQueue_.popFront());
        // Set under the list's mutex, together with the pop, so that anyQueuedOrRunning sees the
        // resource either queued or current.
        currentMainThreadResource_ = resource.get();
        lock.unlock();
        iterateTakenResource(*resource, nullptr);
        lock.lock();
        currentMainThreadResource_ = nullptr;
        lock.unlock();
        resource.reset(); // may destroy a resource let go meanwhile
        lock.lock();
    }
    previousPassEnd_ = Clock::now();
}

bool ResourceSystem::processLoaderIteration()
{
    // Makes the calling thread count as a loader for this one step: its groups, dependencies and
    // step number come from the pump record. The former value is put back before returning.
    LoaderRecord* const previous = std::exchange(currentLoader_, &pumpRecord_);
    std::unique_lock lock(asyncQueue_.mutex());
    asyncQueue_.resortIfRequested();
    // Obeys suspension and the byte bound like the loader threads, but does not look at
    // loadersHeld_.
    const bool work = !stop_ && !isSuspended() && loaderStepWaiting();
    if (work)
        runLoaderStep(pumpRecord_, lock);
    lock.unlock();
    currentLoader_ = previous;
    return work;
}

void ResourceSystem::setSuspended(bool suspended)
{
    {
        // The flag is atomic, yet it is stored under the mutex: otherwise it could change between
        // a loader's test and its wait, and the wake-up would be lost.
        std::lock_guard lock(asyncQueue_.mutex());
        suspended_.store(suspended, std::memory_order_release);
    }
    if (!suspended)
        workAvailable_.notify_all();
}

void ResourceSystem::setLoadersHeld(bool held)
{
    {
        std::lock_guard lock(asyncQueue_.mutex());
        loadersHeld_ = held;
    }
    if (!held)
        workAvailable_.notify_all();
}

void ResourceSystem::setHeldBytesBound(std::optional<std::size_t> bound)
{
    {
        std::lock_guard lock(asyncQueue_.mutex());
        heldBytesBound_ = bound;
    }
    // Wakes the loaders whichever way the bound moved; one that still may not take a step goes
    // back to waiting.
    workAvailable_.notify_all();
}

std::size_t ResourceSystem::getHeldBytes()
{
    std::lock_guard lock(asyncQueue_.mutex());
    return heldBytes_;
}

bool ResourceSystem::loaderStepWaiting() const
{
    // Exactly at the bound is not over it: with a bound of 100, 100 held bytes let new tasks start
    // and 101 allow only those under way.
    if (!overHeldBytesBound())
        return !asyncQueue_.empty();
    return asyncQueue_.anyUnderway();
}

void ResourceSystem::holdBytes(std::size_t bytes)
{
    std::lock_guard lock(asyncQueue_.mutex());
    heldBytes_ += bytes;
}

void ResourceSystem::releaseBytes(std::size_t bytes)
{
    bool wake = false;
    {
        std::lock_guard lock(asyncQueue_.mutex());
        // Wakes the loaders only when this release crosses the bound. With a bound of 100 and 120
        // held, letting go of 10 leaves 110 and wakes nobody; letting go of 30 leaves 90 and does.
        const bool wasOver = overHeldBytesBound();
        // Bytes held under a system shut down since count for nothing here.
        heldBytes_ -= std::min(bytes, heldBytes_);
        wake = wasOver && !overHeldBytesBound();
    }
    if (wake)
        workAvailable_.notify_all();
}

void ResourceSystem::registerManager(ResourceMan& manager)
{
    std::lock_guard lock(managersMutex_);
    managers_.push_back(manager);
}

void ResourceSystem::unregisterManager(ResourceMan& manager)
{
    std::lock_guard lock(managersMutex_);
    // A manager no longer in the list has an unlinked hook, and erasing it would corrupt the list.
    if (manager.systemHook_.is_linked())
        managers_.erase(managers_.iterator_to(manager));
}

void ResourceSystem::requestResorts()
{
    asyncQueue_.requestResort();
    mainThreadQueue_.requestResort();
}

void ResourceSystem::threadFunc(int index)
{
    LoaderRecord& loader = *loaders_[index];
    currentLoader_ = &loader;
    std::unique_lock lock(asyncQueue_.mutex());
    while (!stop_)
    {
        asyncQueue_.resortIfRequested();
        // The wait has no predicate of its own; the loop tests everything again after each
        // wake-up, which also covers spurious ones and those where another loader took the work
        // first.
        if (isSuspended() || loadersHeld_ || !loaderStepWaiting())
        {
            workAvailable_.wait(lock);
            continue;
        }
        runLoaderStep(loader, lock);
    }
    currentLoader_ = nullptr;
}

// The caller must have found loaderStepWaiting true under this same lock, or the pop could return
// null and the step would dereference it. The lock is let go while the iteration runs, so the
// lists and flags may have changed by the time this returns.
void ResourceSystem::runLoaderStep(LoaderRecord& loader, std::unique_lock<std::mutex>& asyncLock)
{
    // Held back, only tasks under way go on: they end by letting bytes go.
    boost::intrusive_ptr<Resource> resource(overHeldBytesBound() ? asyncQueue_.popFirstUnderway()
                                                                 : asyncQueue_.popFront());
    loader.currentResource = resource.get();
    // Counts from 1, which leaves 0 free to mean that no step is running.
    ++loader.stepsBegun;
    loader.runningStep->store(loader.stepsBegun, std::memory_order_release);
    asyncLock.unlock();
    iterateTakenResource(*resource, &loader);
    // Release: a handle made in the step is the main thread's from here on.
    loader.runningStep->store(0, std::memory_order_release);
    asyncLock.lock();
    loader.currentResource = nullptr;
    asyncLock.unlock();
    resource.reset(); // may destroy a resource let go meanwhile
    asyncLock.lock();
}

void ResourceSystem::iterateTakenResource(Resource& resource, LoaderRecord* loader)
{
    // Loading mutex first, then queue mutex, as the lock order demands. Neither was held when the
    // resource was popped, so its state may have changed since and is examined afresh below.
    std::unique_lock loadingLock(resource.loadingMutex_);
    std::unique_lock queueLock(resource.loadingQueueMutex_);
    if (!resource.currentTask_)
    {
        // Run to its end elsewhere since it was taken.
        resource.scheduled_ = false;
        return;
    }
    // A job applied while it waited may want the other kind of thread.
    const LoadIterationType runsHere = loader ? LIT_BackThread : LIT_MainThread;
    // On a mismatch the resource moves to the other list and stays scheduled; no iteration has
    // run, so it is not marked as continued here.
    const LoadIterationType iterationType = nextIterationType(resource);
    if (iterationType != runsHere)
    {
        enqueue(resource, iterationType);
        return;
    }

    if (loader)
    {
        // What the iteration requests joins the groups of the resource being loaded, so
        // dependencies are held by the same groups as the resource that needs them. The static
        // group is put back afterwards.
        loader->currentGroups = resource.getGroupMask();
        loader->newDependencies.clear();
    }
    // Copied beforehand, since the iteration may end or change the task and the failure message
    // needs the one that ran.
    const LoadingTask task = *resource.currentTask_;
    const IterationResult result = resource.doLoadingIteration(&queueLock);
    if (loader)
    {
        if (!loader->newDependencies.empty())
            resource.addDependencies(loader->newDependencies);
        loader->currentGroups = getStaticGroupMask();
    }

    if (!taskEnded(result))
    {
        // Marked as continued, so it can still be taken while the byte bound holds new tasks back.
        // Another thread may pop it at once, but then waits for the loading mutex until this
        // function returns.
        enqueue(resource, nextIterationType(resource), true);
        return;
    }
    if (result == IR_Failed)
        logFailure(resource, task, loader != nullptr);
    resource.scheduled_ = false;
    // A removed resource leaves its map's reference here to be dropped at the end of its task; the
    // exchange makes sure that happens once.
    const bool release = std::exchange(resource.releaseWhenUnloaded_, false);
    queueLock.unlock();
    loadingLock.unlock();
    if (release)
        intrusive_ptr_release(&resource); // the caller's reference keeps it alive until it is done
}

LoadIterationType ResourceSystem::nextIterationType(Resource& resource)
{
    const LoadIterationType iterationType = resource.getLoadIterationType();
    if (iterationType == LIT_MainThread)
        return LIT_MainThread;
    ORB_CHECK(iterationType == LIT_BackThread);
    return LIT_BackThread;
}

void ResourceSystem::enqueue(Resource& resource, LoadIterationType type, bool continued)
{
    const LoadingTask task = resource.currentTask_.value_or(LT_Loading);
    if (type == LIT_MainThread)
    {
        std::lock_guard lock(mainThreadQueue_.mutex());
        mainThreadQueue_.insert(resource, task, continued);
        return;
    }
    {
        std::lock_guard lock(asyncQueue_.mutex());
        asyncQueue_.insert(resource, task, continued);
    }
    // One new entry needs one loader. The main-thread list has no such signal, as it is looked at
    // once per pass.
    workAvailable_.notify_one();
}

bool ResourceSystem::takeOutOfQueues(Resource& resource)
{
    std::lock_guard asyncLock(asyncQueue_.mutex());
    std::lock_guard mainLock(mainThreadQueue_.mutex());
    // A resource has a single queue pointer and so sits in one list at most; stopping after the
    // first successful removal is enough. False means neither list held it.
    return asyncQueue_.remove(resource) || mainThreadQueue_.remove(resource);
}

void ResourceSystem::updateQueuedTask(Resource& resource)
{
    if (!resource.currentTask_)
        return;
    std::lock_guard asyncLock(asyncQueue_.mutex());
    std::lock_guard mainLock(mainThreadQueue_.mutex());
    // Offered to both lists; the one not holding the resource ignores it. The resource keeps its
    // list even if the new task wants the other kind of thread, and iterateTakenResource moves it
    // when it is taken.
    asyncQueue_.updateTask(resource, *resource.currentTask_);
    mainThreadQueue_.updateTask(resource, *resource.currentTask_);
}

// With a frame time of 16 ms, a remainder budget of 20 allows 4 ms and a fraction of 0.1 allows
// 1.6 ms. A frame of 25 ms turns that remainder into -5, so the pass takes nothing. An unknown
// mode sets no limit, like having no budget.
bool ResourceSystem::budgetExhausted(Clock::time_point start, float frameMs) const
{
    if (!budget_)
        return false;
    float limit = 0.0f;
    switch (budget_->mode_)
    {
    case BM_FixedTime:
        limit = budget_->value_;
        break;
    case BM_FrameRemainder:
        limit = budget_->value_ - frameMs;
        break;
    case BM_FrameFraction:
        limit = budget_->value_ * frameMs;
        break;
    default:
        return false;
    }
    return millisecondsBetween(start, Clock::now()) >= limit;
}

// The last character of the message tells where the failing iteration ran: '-' for a loader step,
// '*' for the main-thread pass.
void ResourceSystem::logFailure(const Resource& resource, LoadingTask loadingTask, bool onLoaderThread)
{
    const char* name = resource.getName().text.c_str();
    if (loadingTask == LT_Loading)
    {
        if (onLoaderThread)
            ORB_LOG_CRITICAL("Resource '%s' load failed -", name);
        else
            ORB_LOG_CRITICAL("Resource '%s' load failed *", name);
        return;
    }
    ORB_CHECK(loadingTask == LT_Unloading);
    if (onLoaderThread)
        ORB_LOG_CRITICAL("Resource '%s' unload failed -", name);
    else
        ORB_LOG_CRITICAL("Resource '%s' unload failed *", name);
}
}
