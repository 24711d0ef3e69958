#include "rs_test_support.h"

#include "rs/thread_groups_scope.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace RsTest;

namespace
{
class LoaderThreadsTest : public SystemTest
{
protected:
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
            system().processMainThreadIterations();
            std::this_thread::yield();
        }
        return true;
    }

    bool pumpUntilAllGroupsLoaded()
    {
        return pumpMainThreadUntil([] { return Rs::ResourceSystem::instance().areGroupsLoaded(~std::uint64_t(0)); });
    }

    std::vector<boost::intrusive_ptr<ScriptedResource>> requestMany(int count, const std::vector<Step>& loadSteps)
    {
        std::vector<boost::intrusive_ptr<ScriptedResource>> resources;
        for (int i = 0; i < count; ++i)
        {
            resources.emplace_back(&man().request("/r" + std::to_string(i)));
            resources.back()->loadSteps = loadSteps;
        }
        return resources;
    }

    const std::vector<Step> loaderThenMain_ = {{Rs::LIT_BackThread, Rs::IR_MoreIterations},
                                               {Rs::LIT_MainThread, Rs::IR_Done}};
};

// Records the threads iterations ran on, and any two that overlapped on one
// resource.
class IterationWatch
{
public:
    void attach(ScriptedResource& resource)
    {
        resource.duringIteration = [this](ScriptedResource&, Rs::LoadingTask) {
            if (running_.fetch_add(1) != 0)
                overlaps_.fetch_add(1);
            {
                std::lock_guard lock(mutex_);
                threads_.insert(std::this_thread::get_id());
            }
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
        Rs::ThreadGroupsScope scope(level.mask_);
        for (const auto& resource : resources)
            man().loadResourceAsync(*resource);
    }
    ASSERT_TRUE(pumpMainThreadUntil([&] { return system().areGroupsLoaded(level.mask_); }));
    for (const auto& resource : resources)
        EXPECT_TRUE(resource->isLoaded()) << resource->getName().text;
    EXPECT_EQ(man().journal().size(), 400u);
    // At most three loader threads and the main thread.
    const std::set<std::thread::id> threads = watch.threads();
    EXPECT_GE(threads.size(), 2u);
    EXPECT_LE(threads.size(), 4u);
    EXPECT_TRUE(threads.count(std::this_thread::get_id()));
}

TEST_F(LoaderThreadsTest, SuspendedThreadsTakeNoWorkUntilWokenUp)
{
    system().setSuspended(true);
    auto resources = requestMany(20, {{Rs::LIT_BackThread, Rs::IR_Done}});
    for (const auto& resource : resources)
        man().loadResourceAsync(*resource);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(man().journal().empty());
    EXPECT_FALSE(system().areGroupsLoaded(system().getStaticGroupMask()));

    system().setSuspended(false);
    ASSERT_TRUE(pumpUntilAllGroupsLoaded());
    EXPECT_EQ(man().journal().size(), 20u);
}

TEST_F(LoaderThreadsTest, JobsFromTheMainThreadNeverRunAResourceTwiceAtOnce)
{
    auto resources = requestMany(60, loaderThenMain_);
    std::vector<IterationWatch> watches(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i)
    {
        watches[i].attach(*resources[i]);
        resources[i]->unloadSteps = {{Rs::LIT_BackThread, Rs::IR_MoreIterations}, {Rs::LIT_MainThread, Rs::IR_Done}};
    }
    const Rs::PlannedJob jobs[] = {Rs::PJ_Load, Rs::PJ_Reload, Rs::PJ_Unload, Rs::PJ_Load};
    for (int round = 0; round < 40; ++round)
    {
        for (std::size_t i = 0; i < resources.size(); ++i)
            system().addResourceToAsyncProcessList(*resources[i], jobs[(round + i) % 4]);
        system().processMainThreadIterations();
    }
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
    for (const auto& resource : resources)
        man().removeResourceNow(*resource);
    // A loader thread lets its own reference go just after it is done.
    ASSERT_TRUE(pumpMainThreadUntil([&] {
        return std::all_of(resources.begin(), resources.end(),
                           [](const auto& resource) { return resource->referenceCount() == 1; });
    }));
    EXPECT_TRUE(system().areGroupsLoaded(~std::uint64_t(0)));
    for (const auto& resource : resources)
        EXPECT_FALSE(resource->isLoaded()) << resource->getName().text;
}
