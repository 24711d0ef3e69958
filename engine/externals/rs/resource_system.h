#pragma once

#include "engine/externals/rs/group.h"
#include "engine/externals/rs/group_table.h"
#include "engine/externals/rs/loader_step.h"
#include "engine/externals/rs/resource.h"
#include "engine/externals/rs/resource_man.h"
#include "engine/externals/rs/resource_queue.h"

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Rs
{
// Lock order. A thread that holds a lock of this list takes only locks
// further down; each is held briefly and never across a call that may block
// on an earlier one.
//
//   1. a resource's loading mutex (held for one iteration; only the main
//      thread may take a second one, by loading another resource at once
//      from inside an iteration)
//   2. the managers mutex (the system's list of managers)
//   3. a manager's mutex
//   4. a resource's queue mutex
//   5. the asynchronous list's mutex (also the loader threads' wait mutex)
//   6. the main-thread list's mutex
//   7. leaves: the group table's mutex, a resource's dependency mutex and
//      handle-list mutex, the logger's mutex
//
// A thread takes a resource from a list under the list's mutex, lets the
// mutex go and only then takes the resource's mutexes; the resource stays
// "scheduled" meanwhile, so nobody queues it a second time, and a reference
// keeps it alive.
class ResourceSystem
{
public:
    enum BudgetMode
    {
        BM_FixedTime = 0,      // value milliseconds
        BM_FrameRemainder = 1, // value milliseconds minus the time since the previous pass
        BM_FrameFraction = 2   // value times the time since the previous pass
    };

    struct Budget
    {
        int mode_ = BM_FrameFraction;
        float value_ = 0.1f;
    };

    static constexpr int numGroups_ = GroupTable::numGroups_;

    // Starts the loader threads: threadCount of them, or one fewer than the
    // hardware threads (at least one) when none is given. With 0 threads the
    // caller pumps the loader steps itself with processLoaderIteration.
    static void initialize(std::optional<int> threadCount = std::nullopt);
    static ResourceSystem& instance();
    static bool isInitialized() { return instance_ != nullptr; }
    static void shutdown();

    // Groups
    std::optional<Group> createGroup();
    void releaseGroup(const Group& group);
    // Empties the group and unloads nothing: what its owner asks for next
    // joins it again before what no group holds is unloaded.
    void clearGroup(const Group& group);
    void setGroupPriority(const Group& group, std::uint32_t priority);
    std::uint32_t getGroupsPriority(std::uint64_t mask) const;
    void copyGroups(std::uint64_t sourceMask, std::uint64_t destinationMask);
    void unloadGroups(std::uint64_t mask);
    bool areGroupsLoaded(std::uint64_t mask);
    // True while any resource of priority 0 is queued or being iterated.
    bool hasUrgentWork();
    // True when no resource at all is queued or being iterated, whatever its groups.
    bool isIdle();
    // True while any resource is queued for or run by a loader thread.
    bool hasLoaderWork();
    std::uint64_t getStaticGroupMask() const { return staticGroup_ ? staticGroup_->mask_ : 0; }

    // The calling thread's current groups: those of its loader-thread record,
    // the main thread's, or those of a thread of its own (the static group's
    // until it sets others). A thread of its own never shares the main
    // thread's: what it loads would join whatever group is current there, a
    // location's that is unloaded when the location is left.
    std::uint64_t getThreadGroups() const;
    void setThreadGroups(std::optional<std::uint64_t> mask = std::nullopt);

    // Queueing and running work
    void addResourceToAsyncProcessList(Resource& resource, PlannedJob job);
    // Runs the job to its end on the calling thread (the main thread).
    IterationResult processResourceNow(Resource& resource, PlannedJob job);
    void addThreadDependency(Resource& resource);
    // Main thread: keeps what a step replaced (a resource's old content)
    // until every loader step that was running meanwhile has ended, since
    // such a step may still read it; freed at once when none runs.
    void retire(std::shared_ptr<void> replaced);
    // The loader step running on the calling thread; none outside steps.
    static LoaderStep currentStep();
    // Main thread: the resource's handles put off until their loader steps
    // end are told in the first pass after that.
    void notifyWhenStepsEnd(Resource& resource);

    // One main-thread pass within the budget; called once a frame.
    void processMainThreadIterations();
    // One loader step on the calling thread; false when there was nothing to
    // take. For a system started with no loader threads, pumped by one thread.
    bool processLoaderIteration();

    // While suspended (a video plays) no resource work is done.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_.load(std::memory_order_acquire); }
    // While held, the loader threads take no new step; the main thread's
    // share goes on. A played run holds them during each frame so that what
    // a frame sees loaded does not depend on how fast they are.
    void setLoadersHeld(bool held);

    // While the bytes loader steps keep for the main thread (HeldBytes) are
    // more than the bound, the loader threads take no new step: decoding
    // runs ahead of the uploads by that much, not by everything queued.
    // None, the default, lets them run ahead without limit.
    void setHeldBytesBound(std::optional<std::size_t> bound);
    std::size_t getHeldBytes();

    // The main thread's budget; none lets a pass run until the list is empty.
    void setBudget(std::optional<Budget> budget) { budget_ = budget; }
    int getNumThreads() const { return numThreads_; }

    // Managers register themselves while they live.
    void registerManager(ResourceMan& manager);
    void unregisterManager(ResourceMan& manager);

    // Both lists re-sort before work is next taken (priorities changed).
    void requestResorts();

private:
    friend class HeldBytes;
    using Clock = std::chrono::steady_clock;

    struct LoaderRecord
    {
        std::thread thread;
        std::uint64_t currentGroups = 0;
        std::vector<Resource*> newDependencies;
        Resource* currentResource = nullptr; // under the asynchronous list's mutex
        std::uint64_t stepsBegun = 0;        // likewise
        // The number of the step running, 0 between steps; read unlocked.
        std::shared_ptr<std::atomic<std::uint64_t>> runningStep = std::make_shared<std::atomic<std::uint64_t>>(0);
    };

    struct Retired
    {
        std::shared_ptr<void> object;
        // The loaders in a step when it was retired, with that step's number.
        std::vector<std::pair<const LoaderRecord*, std::uint64_t>> readers;
    };
    bool stillRead(const Retired& retired) const;
    void freeRetired();
    void notifyPutOffInstances();

    using ManagerList = boost::intrusive::list<
        ResourceMan,
        boost::intrusive::member_hook<ResourceMan, boost::intrusive::list_member_hook<>, &ResourceMan::systemHook_>>;

    explicit ResourceSystem(std::optional<int> threadCount);
    ~ResourceSystem();

    void threadFunc(int index);
    // Called and returns with the asynchronous list's lock held.
    void runLoaderStep(LoaderRecord& loader, std::unique_lock<std::mutex>& asyncLock);
    // Runs one iteration of a resource taken from a list; loader is null on
    // the main thread.
    void iterateTakenResource(Resource& resource, LoaderRecord* loader);
    // The resource's queue mutex is held.
    LoadIterationType nextIterationType(Resource& resource);
    // continued: after a step of the resource's task.
    void enqueue(Resource& resource, LoadIterationType type, bool continued = false);
    bool takeOutOfQueues(Resource& resource);
    void updateQueuedTask(Resource& resource);
    static void logFailure(const Resource& resource, LoadingTask loadingTask, bool onLoaderThread);
    bool budgetExhausted(Clock::time_point start, float frameMs) const;
    void holdBytes(std::size_t bytes);
    void releaseBytes(std::size_t bytes);
    // Under the asynchronous list's mutex.
    bool overHeldBytesBound() const { return heldBytesBound_ && heldBytes_ > *heldBytesBound_; }
    // Likewise: whether a loader thread may take a step now.
    bool loaderStepWaiting() const;
    template <class Predicate>
    bool anyQueuedOrRunning(Predicate predicate);

    static ResourceSystem* instance_;
    static thread_local LoaderRecord* currentLoader_;
    static thread_local std::optional<std::uint64_t> ownThreadGroups_;

    ManagerList managers_;
    std::mutex managersMutex_;
    GroupTable groups_;
    std::optional<Group> staticGroup_;
    const std::thread::id mainThread_ = std::this_thread::get_id(); // the one that made the system
    std::uint64_t mainThreadGroups_ = 0;
    int numThreads_ = 0;
    std::vector<std::unique_ptr<LoaderRecord>> loaders_;
    LoaderRecord pumpRecord_; // the record of processLoaderIteration's caller
    ResourceQueue mainThreadQueue_;
    ResourceQueue asyncQueue_;
    std::condition_variable workAvailable_;
    Resource* currentMainThreadResource_ = nullptr; // under the main-thread list's mutex
    // Resources with handles whose notification waits for a loader step;
    // main thread only.
    std::vector<boost::intrusive_ptr<Resource>> putOffNotifications_;
    std::optional<Budget> budget_ = Budget{};
    std::optional<Clock::time_point> previousPassEnd_;
    std::atomic<bool> suspended_{false};
    bool stop_ = false;                         // under the asynchronous list's mutex
    std::vector<Retired> retired_;              // likewise
    bool loadersHeld_ = false;                  // likewise
    std::size_t heldBytes_ = 0;                 // likewise
    std::optional<std::size_t> heldBytesBound_; // likewise
};
}
