/*
 * Runs the resource system with three loader threads beside the main thread. Scripted resources
 * list their steps, each with the kind of thread it runs on and the result it reports, and a hook
 * called during an iteration lets a test watch, block or throw there. Steps for the main thread
 * run only when a test pumps them, so waiting for a load means running passes until a condition
 * holds. The tests cover suspending and holding the loaders, steps that throw, jobs and removals
 * that race with running work, and notifications that arrive in the middle of a step.
 */
#include "engine/externals/rs/tests/rs_test_support.h"

#include "engine/externals/rs/thread_groups_scope.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace RsTest;

namespace
{
class LoaderThreadsTest : public SystemTest
{
protected:
    // The number of loader threads; the tests below count on having three.
    LoaderThreadsTest() : SystemTest(3) {}

    // Runs main-thread passes until the condition holds; false after 30 s.
    template <class Condition>
    bool pumpMainThreadUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The waiting thread is the one that must run the main-thread steps; merely sleeping
            // here would leave a split load half done.
            system().processMainThreadIterations();
            std::this_thread::yield();
        }
        return true;
    }

    bool pumpUntilAllGroupsLoaded()
    {
        // A mask with all bits set, so that no group is left out.
        return pumpMainThreadUntil([] { return Rs::ResourceSystem::instance().areGroupsLoaded(~std::uint64_t(0)); });
    }

    std::vector<boost::intrusive_ptr<ScriptedResource>> requestMany(int count, const std::vector<Step>& loadSteps)
    {
        std::vector<boost::intrusive_ptr<ScriptedResource>> resources;
        for (int i = 0; i < count; ++i)
        {
            // The counted pointer keeps the resource alive for the test, even after the manager
            // has removed it.
            resources.emplace_back(&man().request("/r" + std::to_string(i)));
            resources.back()->loadSteps = loadSteps;
        }
        return resources;
    }

    // A load in two parts: the loader thread's step asks for another iteration, and the main
    // thread's step ends the load.
    const std::vector<Step> loaderThenMain_ = {{Rs::LIT_BackThread, Rs::IR_MoreIterations},
                                               {Rs::LIT_MainThread, Rs::IR_Done}};
};

// Records the threads iterations ran on, and any two that overlapped on one
// resource.
class IterationWatch
{
public:
    // One watch may serve many resources to collect their threads, but then different resources
    // running side by side count as overlaps. To check overlaps, give each resource a watch of its
    // own.
    void attach(ScriptedResource& resource)
    {
        resource.duringIteration = [this](ScriptedResource&, Rs::LoadingTask) {
            // fetch_add returns the count before this iteration entered, so anything but 0 means
            // that another one is still inside.
            if (running_.fetch_add(1) != 0)
                overlaps_.fetch_add(1);
            {
                std::lock_guard lock(mutex_);
                threads_.insert(std::this_thread::get_id());
            }
            // Staying inside a little longer gives an overlapping iteration a chance to show.
            std::this_thread::yield();
            running_.fetch_sub(1);
        };
    }

    std::set<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    int overlaps() const { return overlaps_.load(); }

private:
    mutable std::mutex mutex_;
    std::set<std::thread::id> threads_;
    std::atomic<int> running_{0};
    std::atomic<int> overlaps_{0};
};
}

TEST_F(LoaderThreadsTest, LoadsSplitBetweenLoaderThreadsAndTheMainThread)
{
    const Rs::Group level = *system().createGroup();
    auto resources = requestMany(200, loaderThenMain_);
    IterationWatch watch;
    for (const auto& resource : resources)
        watch.attach(*resource);
    {
        // The scope must be open while the loads are queued, as that is when the resources join
        // the level's group.
        Rs::ThreadGroupsScope scope(level.mask_);
        for (const auto& resource : resources)
            man().loadResourceAsync(*resource);
    }
    ASSERT_TRUE(pumpMainThreadUntil([&] { return system().areGroupsLoaded(level.mask_); }));
    for (const auto& resource : resources)
        EXPECT_TRUE(resource->isLoaded()) << resource->getName().text;
    // Two steps for each of the 200 resources.
    EXPECT_EQ(man().journal().size(), 400u);
    // At most three loader threads and the main thread.
    const std::set<std::thread::id> threads = watch.threads();
    // One loader thread and the main thread at the least: each load has a step for both kinds.
    EXPECT_GE(threads.size(), 2u);
    EXPECT_LE(threads.size(), 4u);
    EXPECT_TRUE(threads.count(std::this_thread::get_id()));
}

// Each loader-thread iteration waits until all three loader threads are
// inside one at once, which they only are when clearing the flag woke all of
// them: the work was queued while they slept.
TEST_F(LoaderThreadsTest, ClearingTheSuspendedFlagWakesEveryLoaderThread)
{
    system().setSuspended(true);
    std::mutex mutex;
    std::condition_variable entered;
    int inside = 0;
    int mostInside = 0;
    // One limit shared by all the waits: if a thread never wakes, the steps end after 10 s and the
    // test fails on the count instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto resources = requestMany(3, {{Rs::LIT_BackThread, Rs::IR_Done}});
    for (const auto& resource : resources)
        resource->duringIteration = [&](ScriptedResource&, Rs::LoadingTask) {
            std::unique_lock lock(mutex);
            mostInside = std::max(mostInside, ++inside);
            entered.notify_all();
            // Waits on the highest count, not the current one. Once the third thread has entered,
            // the first to leave lowers inside to 2, and a thread waking after that would
            // otherwise miss the moment.
            entered.wait_until(lock, deadline, [&] { return mostInside == 3; });
            --inside;
        };
    ScriptedResource& mainThreadWork = man().request("/main");
    mainThreadWork.loadSteps = {{Rs::LIT_MainThread, Rs::IR_Done}};
    for (const auto& resource : resources)
        man().loadResourceAsync(*resource);
    man().loadResourceAsync(mainThreadWork);

    // Time for every loader thread to wake for the queued work, find the
    // flag set and go back to sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The flag holds back the main thread's work as well: this pass must leave "/main" untouched.
    system().processMainThreadIterations();
    EXPECT_TRUE(man().journal().empty());
    EXPECT_FALSE(system().areGroupsLoaded(system().getStaticGroupMask()));

    system().setSuspended(false);
    ASSERT_TRUE(pumpUntilAllGroupsLoaded());
    // Three loader-thread steps and the one on the main thread.
    EXPECT_EQ(man().journal().size(), 4u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(mostInside, 3) << "clearing the flag did not wake every loader thread";
}

// An exception escaping a loader thread would end the program, logging nothing.
TEST_F(LoaderThreadsTest, AStepThatThrowsFailsItsTaskAndWorkGoesOn)
{
    struct Case
    {
        const char* name;
        std::vector<Step> loadSteps;
        // Says which step of the load throws, for loads that have one on either side.
        bool throwsOnMainThread;
        std::function<void()> raise;
        const char* thrown;
        const char* failed;
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    const Case cases[] = {
        {"a loader-thread step",
         {{Rs::LIT_BackThread, Rs::IR_Done}},
         false,
         [] { throw std::runtime_error("truncated file"); },
         "Resource '/thrower' load step threw: truncated file",
         "Resource '/thrower' load failed -"},
        {"a loader-thread step throwing no exception class",
         {{Rs::LIT_BackThread, Rs::IR_Done}},
         false,
         [] { throw 42; },
         "Resource '/thrower' load step threw an unknown exception",
         "Resource '/thrower' load failed -"},
        {"a main-thread step", loaderThenMain_, true, [] { throw std::bad_alloc(); },
         "Resource '/thrower' load step threw: std::bad_alloc", "Resource '/thrower' load failed *"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture::instance().clear();
        ScriptedResource& thrower = man().request("/thrower");
        thrower.loadSteps = test.loadSteps;
        thrower.duringIteration = [&](ScriptedResource&, Rs::LoadingTask task) {
            // The hook runs in both steps of a split load, and the comparison picks one. In the
            // third case the loader step compares false with true and passes, while the
            // main-thread step compares true with true and throws. Checking the task keeps unload
            // steps from throwing.
            if (task == Rs::LT_Loading && (std::this_thread::get_id() == mainThread) == test.throwsOnMainThread)
                test.raise();
        };
        // Queued behind the failing resource, it shows that the loader threads and the main thread
        // both go on working.
        ScriptedResource& next = man().request("/next");
        next.loadSteps = loaderThenMain_;
        man().loadResourceAsync(thrower);
        man().loadResourceAsync(next);
        ASSERT_TRUE(pumpUntilAllGroupsLoaded());

        // A load that threw has still ended, so the resource counts as loaded and does not hold up
        // its group.
        EXPECT_TRUE(thrower.isLoaded());
        EXPECT_TRUE(next.isLoaded());
        EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Error), std::vector<std::string>{test.thrown});
        EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Critical), std::vector<std::string>{test.failed});
        // The next case uses the same two names, so both resources go before it starts.
        man().removeResourceNow(thrower);
        man().removeResourceNow(next);
    }
}

// A load run at once on the main thread fails the same way.
TEST_F(LoaderThreadsTest, AStepThatThrowsFailsALoadRunAtOnce)
{
    ScriptedResource& thrower = man().request("/thrower");
    thrower.loadSteps = loaderThenMain_;
    thrower.duringIteration = [](ScriptedResource&, Rs::LoadingTask task) {
        if (task == Rs::LT_Loading)
            throw std::runtime_error("bad header");
    };
    // Runs the load inside this call, without pumping, and hands back the failure; the exception
    // itself does not reach the caller.
    EXPECT_EQ(system().processResourceNow(thrower, Rs::PJ_Load), Rs::IR_Failed);
    EXPECT_TRUE(thrower.isLoaded());
    EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Error),
              std::vector<std::string>{"Resource '/thrower' load step threw: bad header"});
}

TEST_F(LoaderThreadsTest, JobsFromTheMainThreadNeverRunAResourceTwiceAtOnce)
{
    auto resources = requestMany(60, loaderThenMain_);
    // One watch for each resource, so an overlap means two iterations on the same one. The vector
    // gets its full size at once because a watch, with its mutex and atomics, cannot be moved.
    std::vector<IterationWatch> watches(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i)
    {
        watches[i].attach(*resources[i]);
        resources[i]->unloadSteps = {{Rs::LIT_BackThread, Rs::IR_MoreIterations}, {Rs::LIT_MainThread, Rs::IR_Done}};
    }
    const Rs::PlannedJob jobs[] = {Rs::PJ_Load, Rs::PJ_Reload, Rs::PJ_Unload, Rs::PJ_Load};
    for (int round = 0; round < 40; ++round)
    {
        // Each resource gets a new job every round without waiting for the last, and its
        // neighbours get different ones: resource 0 is told to load, reload, unload and load,
        // while resource 1 starts at reload.
        for (std::size_t i = 0; i < resources.size(); ++i)
            system().addResourceToAsyncProcessList(*resources[i], jobs[(round + i) % 4]);
        system().processMainThreadIterations();
    }
    // The last round can end in an unload: round 39 with resource 3 gives 42 % 4 = 2, which is
    // PJ_Unload. A final load brings all of them to the state checked below.
    for (const auto& resource : resources)
        man().loadResourceAsync(*resource);
    ASSERT_TRUE(pumpUntilAllGroupsLoaded());

    for (std::size_t i = 0; i < resources.size(); ++i)
    {
        EXPECT_TRUE(resources[i]->isLoaded()) << i;
        EXPECT_EQ(watches[i].overlaps(), 0) << i;
    }
}

TEST_F(LoaderThreadsTest, RemovingNowWhileLoaderThreadsWorkOnTheResources)
{
    auto resources = requestMany(100, loaderThenMain_);
    for (const auto& resource : resources)
        man().loadResourceAsync(*resource);
    // Follows the queueing at once, so a resource may be waiting, in a loader step or between its
    // two steps when it is removed.
    for (const auto& resource : resources)
        man().removeResourceNow(*resource);
    // A loader thread lets its own reference go just after it is done.
    ASSERT_TRUE(pumpMainThreadUntil([&] {
        // A count of 1 is the test's own pointer, which means that the manager, the queues and the
        // loader threads have let go.
        return std::all_of(resources.begin(), resources.end(),
                           [](const auto& resource) { return resource->referenceCount() == 1; });
    }));
    EXPECT_TRUE(system().areGroupsLoaded(~std::uint64_t(0)));
    for (const auto& resource : resources)
        EXPECT_FALSE(resource->isLoaded()) << resource->getName().text;
}

TEST_F(LoaderThreadsTest, HeldLoadersTakeNoStepUntilLetGo)
{
    system().setLoadersHeld(true);
    const boost::intrusive_ptr<ScriptedResource> resource(&queueLoad("/held"));
    // Gives the loader threads time to take the step, were they not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    system().processMainThreadIterations();
    EXPECT_TRUE(man().journal().empty());
    // The work is still waiting, not dropped, so letting the loaders go is enough to finish it.
    EXPECT_TRUE(system().hasLoaderWork());
    system().setLoadersHeld(false);
    EXPECT_TRUE(pumpUntilAllGroupsLoaded());
    EXPECT_EQ(man().journal(), Journal{"load /held"});
}

namespace
{
// A handle that counts the reloads it is told of.
class CountingHandle : public Rs::ResourceInst
{
public:
    // Member initialisers run before the body, so the count is already 0 when the handle can first
    // be told.
    explicit CountingHandle(Rs::Resource& resource) { bind(resource); }
    // Releases while the object is still whole. Once the base destructor runs, the override below
    // is gone and a notification could no longer reach it.
    ~CountingHandle() override { release(); }

    void onResourceReloaded() override { ++reloads; }

    int reloads = 0;
};
}

// A loader step builds a handle of a picture while the main thread unloads
// the picture: the handle is not told until the step has ended, then it is.
TEST_F(LoaderThreadsTest, AHandleBuiltInALoaderStepIsToldOfAnUnloadOnlyAfterTheStep)
{
    ScriptedResource& picture = man().request("/picture");
    // Unloading the picture tells its handles, which is the notification that has to wait for the
    // other resource's step.
    picture.duringIteration = [](ScriptedResource& resource, Rs::LoadingTask task) {
        if (task == Rs::LT_Unloading)
            resource.notifyInstancesReloaded();
    };
    man().loadResourceAsync(picture);
    ASSERT_TRUE(pumpUntilAllGroupsLoaded());

    std::mutex mutex;
    std::condition_variable changed;
    bool built = false;
    bool unloaded = false;
    std::unique_ptr<CountingHandle> handle;
    // Stays -1 if the step never gets as far as reading the count, so that case cannot pass for 0.
    int reloadsDuringStep = -1;
    ScriptedResource& view = man().request("/view");
    view.duringIteration = [&](ScriptedResource&, Rs::LoadingTask) {
        std::unique_lock lock(mutex);
        handle = std::make_unique<CountingHandle>(picture);
        built = true;
        changed.notify_all();
        // Keeps the step open while the main thread unloads the picture; the wait gives up the
        // mutex, so the main thread can see that the handle is built.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return unloaded; });
        reloadsDuringStep = handle->reloads;
    };
    man().loadResourceAsync(view);
    {
        std::unique_lock lock(mutex);
        // Blocks without pumping, so the view's step has to run on a loader thread. The unload is
        // queued only once the handle exists.
        changed.wait(lock, [&] { return built; });
    }

    queueJob(picture, Rs::PJ_Unload);
    const bool unloadRan = pumpMainThreadUntil([&] {
        const Journal journal = man().journal();
        // The journal entry proves that the unload ran while the view's step was still held open.
        return std::count(journal.begin(), journal.end(), "unload /picture") == 1;
    });
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so the step cannot miss it between testing the flag and going
        // to sleep.
        unloaded = true;
    }
    changed.notify_all();
    // Checked only after the step has been let go, so a failure here does not leave a loader
    // thread waiting.
    ASSERT_TRUE(unloadRan);
    ASSERT_TRUE(pumpUntilAllGroupsLoaded());
    // The delayed notification arrives in a later main-thread pass, so the test pumps until it
    // has.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return handle->reloads == 1; }));
    EXPECT_EQ(reloadsDuringStep, 0);
    // The hook refers to locals of this test and must not be called after they are gone.
    view.duringIteration = nullptr;
    handle.reset();
}
