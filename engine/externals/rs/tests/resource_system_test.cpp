/*
 * Checks ResourceSystem, which hands out the steps of loads and unloads to loader threads and to
 * the main thread. A resource waits in one list for a loader or in another for the main thread,
 * and the next scripted step decides which. Tests play both sides by hand:
 * processLoaderIteration() takes one step, processMainThreadIterations() makes one pass over the
 * main thread's list, and drain() finishes what is queued. Tests that restart the system destroy
 * the manager first and build a new one once the system runs again.
 */
#include "engine/externals/rs/tests/rs_test_support.h"

#include "engine/externals/rs/held_bytes.h"
#include "engine/externals/rs/thread_groups_scope.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>

using namespace RsTest;

using ResourceSystemTest = SystemTest;

namespace
{
const std::vector<Step> onMainThread = {{Rs::LIT_MainThread, Rs::IR_Done}};
// IR_MoreIterations keeps the task going, so after the loader's step the resource moves to the
// main thread's list for the second one.
const std::vector<Step> onLoaderThenMain = {{Rs::LIT_BackThread, Rs::IR_MoreIterations},
                                            {Rs::LIT_MainThread, Rs::IR_Done}};
}

TEST_F(ResourceSystemTest, StartsOneThreadFewerThanTheProcessorsWhenNoCountIsGiven)
{
    // A manager unloads what it holds when destroyed, so it has to go while the system still
    // exists.
    man_.reset();
    Rs::ResourceSystem::shutdown();
    LogCapture::instance().clear();
    Rs::ResourceSystem::initialize();
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    // Eight processors give seven threads. One processor, or a count of 0 when the library can't
    // tell, still gives one thread.
    const int expected = std::max(processors - 1, 1);
    EXPECT_EQ(system().getNumThreads(), expected);
    char line[128];
    std::snprintf(line, sizeof line, "ResourceSystem: Found %d processors. Starting %d threads", processors, expected);
    EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Info), (std::vector<std::string>{line}));

    // The second call is reported and changes nothing: the thread count stays as it was.
    Rs::ResourceSystem::initialize(1);
    EXPECT_TRUE(LogCapture::instance().contains("debug check (!instance_) failed"));
    EXPECT_EQ(system().getNumThreads(), expected);
    man_ = std::make_unique<ScriptedMan>();
}

TEST_F(ResourceSystemTest, EqualPrioritiesServeLoadsFirstThenQueueingOrder)
{
    ScriptedResource& unloaded = queueLoad("/unloaded");
    drain();
    man().clearJournal();
    // Puts the unload on a loader thread, so that it competes with the loads below in the same
    // list.
    unloaded.unloadSteps = {{Rs::LIT_BackThread, Rs::IR_Done}};

    queueJob(unloaded, Rs::PJ_Unload);
    queueLoad("/first");
    queueLoad("/second");
    drain();
    // The unload was queued first but comes last, since loads go ahead at equal priority. The two
    // loads keep their queueing order.
    EXPECT_EQ(man().journal(), (Journal{"load /first", "load /second", "unload /unloaded"}));
}

TEST_F(ResourceSystemTest, LowerPriorityValuesAreServedFirstAlsoAfterAChange)
{
    const Rs::Group background = *system().createGroup();
    const Rs::Group foreground = *system().createGroup();
    system().setGroupPriority(background, 5);
    {
        // Loads requested while the scope is open belong to the groups of its mask.
        Rs::ThreadGroupsScope scope(background.mask_);
        queueLoad("/background");
    }
    {
        Rs::ThreadGroupsScope scope(foreground.mask_);
        queueLoad("/foreground");
    }
    // Both scopes are closed, so this load belongs to neither new group.
    queueLoad("/static");
    // Re-sorted before the next take.
    system().setGroupPriority(foreground, 9);
    drain();
    EXPECT_EQ(man().journal(), (Journal{"load /static", "load /background", "load /foreground"}));
}

TEST_F(ResourceSystemTest, MainThreadPassKeepsToItsBudget)
{
    using Budget = Rs::ResourceSystem::Budget;
    enum Expect
    {
        // SomeThing asks for at least one step rather than an exact number, because how many fit
        // into a share of the frame depends on the machine's speed.
        Nothing,
        SomeThing,
        Everything
    };
    struct Case
    {
        const char* name;
        std::optional<Budget> budget;
        // Whether the measured pass is the first one since the system was started.
        bool firstPass;
        Expect expect;
    };
    const Case cases[] = {
        {"the first pass of the default budget has no frame to share", Budget{}, true, Nothing},
        {"a later pass of the default budget runs", Budget{}, false, SomeThing},
        {"a frame remainder smaller than the frame", Budget{Rs::ResourceSystem::BM_FrameRemainder, 1.0f}, false,
         Nothing},
        {"a fixed time of zero", Budget{Rs::ResourceSystem::BM_FixedTime, 0.0f}, false, Nothing},
        {"a generous fixed time", Budget{Rs::ResourceSystem::BM_FixedTime, 60000.0f}, false, Everything},
        {"an unknown mode sets no limit", Budget{7, 0.0f}, false, Everything},
        {"no budget", std::nullopt, false, Everything},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        man_.reset();
        // The system remembers when the last pass took place, so only a restart makes the next one
        // a first pass again.
        Rs::ResourceSystem::shutdown();
        Rs::ResourceSystem::initialize(0);
        man_ = std::make_unique<ScriptedMan>();
        system().setBudget(test.budget);
        if (!test.firstPass)
        {
            // A pass over the empty list marks where the frame begins.
            system().processMainThreadIterations();
            // Gives the frame a length of at least 20 ms. The default budget then has something to
            // take a share of, while the remainder of 1.0 is used up.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const char* name : {"/a", "/b", "/c"})
        {
            man().request(name).loadSteps = onMainThread;
            queueLoad(name);
        }
        system().processMainThreadIterations();
        // Each resource has a single step, so the journal's length is the number of resources
        // served, from 0 to 3.
        const std::size_t ran = man().journal().size();
        switch (test.expect)
        {
        case Nothing:
            EXPECT_EQ(ran, 0u);
            break;
        case SomeThing:
            EXPECT_GE(ran, 1u);
            break;
        case Everything:
            EXPECT_EQ(ran, 3u);
            break;
        }
    }
}

TEST_F(ResourceSystemTest, SuspensionStopsAllWorkUntilCleared)
{
    man().request("/back");
    man().request("/main").loadSteps = onMainThread;
    queueLoad("/back");
    queueLoad("/main");

    system().setSuspended(true);
    EXPECT_TRUE(system().isSuspended());
    // False means that no step was taken, the same answer as for an empty list. The work stays
    // queued and runs after the suspension.
    EXPECT_FALSE(system().processLoaderIteration());
    system().processMainThreadIterations();
    EXPECT_TRUE(man().journal().empty());

    system().setSuspended(false);
    drain();
    EXPECT_EQ(man().journal(), (Journal{"load /back", "load /main"}));
}

TEST_F(ResourceSystemTest, GroupsAreLoadedOnceNothingOfThemIsQueuedOrRunning)
{
    const Rs::Group level = *system().createGroup();
    // Takes the group out of the urgent work: its queued load does not count for hasUrgentWork(),
    // while the ungrouped load further down does.
    system().setGroupPriority(level, 1);
    ScriptedResource* resource = nullptr;
    {
        Rs::ThreadGroupsScope scope(level.mask_);
        resource = &man().request("/level");
        resource->loadSteps = onLoaderThenMain;
        man().loadResourceAsync(*resource);
    }
    EXPECT_FALSE(system().areGroupsLoaded(level.mask_));
    EXPECT_TRUE(system().areGroupsLoaded(system().getStaticGroupMask()));
    EXPECT_FALSE(system().hasUrgentWork());

    // Empty until the callback has run, so a callback that is not called can't pass for the answer
    // false.
    std::optional<bool> loadedDuringIteration;
    resource->duringIteration = [&](ScriptedResource&, Rs::LoadingTask) {
        loadedDuringIteration = system().areGroupsLoaded(level.mask_);
    };
    // The callback runs inside this call, while the resource is being worked on, so the system
    // must count running work besides what waits in its lists.
    ASSERT_TRUE(system().processLoaderIteration());
    EXPECT_EQ(loadedDuringIteration, false);
    EXPECT_FALSE(system().areGroupsLoaded(level.mask_)); // now in the main-thread list
    drain();
    EXPECT_TRUE(system().areGroupsLoaded(level.mask_));

    queueLoad("/urgent");
    EXPECT_TRUE(system().hasUrgentWork());
    // A pending unload also makes the group count as not loaded.
    queueJob(*resource, Rs::PJ_Unload);
    EXPECT_FALSE(system().areGroupsLoaded(level.mask_));
    drain();
    EXPECT_FALSE(system().hasUrgentWork());
    // The resource is unloaded by now, yet the answer is true: it tells that no work is pending
    // for the groups, not that their resources are in memory.
    EXPECT_TRUE(system().areGroupsLoaded(level.mask_));
}

TEST_F(ResourceSystemTest, FailedTasksAreLoggedWithTheThreadTheyFailedOn)
{
    struct Case
    {
        const char* name;
        std::vector<Step> loadSteps;
        std::vector<Step> unloadSteps;
        const char* message;
    };
    // A message ends in "-" for a failure on a loader thread and in "*" for one on the main
    // thread.
    const Case cases[] = {
        {"/load_back", {{Rs::LIT_BackThread, Rs::IR_Failed}}, onMainThread, "Resource '/load_back' load failed -"},
        {"/load_main", {{Rs::LIT_MainThread, Rs::IR_Failed}}, onMainThread, "Resource '/load_main' load failed *"},
        {"/unload_main",
         {{Rs::LIT_BackThread, Rs::IR_Done}},
         {{Rs::LIT_MainThread, Rs::IR_Failed}},
         "Resource '/unload_main' unload failed *"},
        {"/unload_back",
         {{Rs::LIT_BackThread, Rs::IR_Done}},
         {{Rs::LIT_BackThread, Rs::IR_Failed}},
         "Resource '/unload_back' unload failed -"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture::instance().clear();
        ScriptedResource& resource = man().request(test.name);
        resource.loadSteps = test.loadSteps;
        resource.unloadSteps = test.unloadSteps;
        man().loadResourceAsync(resource);
        drain();
        // The unload is run after a failed load too, since that counts as loaded. Comparing the
        // whole list shows that the task which worked logged nothing critical.
        queueJob(resource, Rs::PJ_Unload);
        drain();
        EXPECT_EQ(LogCapture::instance().messagesAtLevel(LogLevel::Critical), (std::vector<std::string>{test.message}));
    }
}

TEST_F(ResourceSystemTest, RemovingAResourceNowTakesItOutOfTheListItWaitsIn)
{
    struct Case
    {
        const char* name;
        int loaderSteps; // taken before the removal
    };
    // Waiting in the asynchronous list, then in the main-thread list.
    for (const Case test : {Case{"/waiting_for_a_loader", 0}, Case{"/waiting_for_the_main_thread", 1}})
    {
        SCOPED_TRACE(test.name);
        man().clearJournal();
        // Our own reference keeps the object alive after the removal, so that its count can still
        // be read.
        const boost::intrusive_ptr<ScriptedResource> resource(&man().request(test.name));
        resource->loadSteps = onLoaderThenMain;
        man().loadResourceAsync(*resource);
        for (int step = 0; step < test.loaderSteps; ++step)
            ASSERT_TRUE(system().processLoaderIteration());

        man().removeResourceNow(*resource);
        EXPECT_EQ(resource->referenceCount(), 1); // the map's and the system's references are gone
        EXPECT_FALSE(resource->isLoaded());
        drain();
        // For one loader step this gives the load entry followed by the unload entry; for none,
        // just the unload. The load's main-thread step must not appear, because the removal came
        // first.
        Journal expected(test.loaderSteps, std::string("load ") + test.name);
        expected.push_back(std::string("unload ") + test.name);
        EXPECT_EQ(man().journal(), expected);
        EXPECT_TRUE(system().areGroupsLoaded(~std::uint64_t(0)));
    }
}

TEST_F(ResourceSystemTest, LoadingNowRunsEveryIterationOnTheCallingThread)
{
    ScriptedResource& resource = man().request("/now");
    resource.loadSteps = onLoaderThenMain;
    // There is no drain() here: the loader's step and the main thread's step have both run, in
    // order, when the call returns.
    man().loadResourceNow(resource);
    EXPECT_EQ(man().journal(), (Journal{"load /now", "load /now"}));
    EXPECT_TRUE(resource.isLoaded());
    EXPECT_FALSE(system().processLoaderIteration());
}

TEST_F(ResourceSystemTest, ResourcesRequestedByALoaderJoinItsGroupsAndBecomeItsDependencies)
{
    const Rs::Group level = *system().createGroup();
    const Rs::Group menu = *system().createGroup();
    ScriptedResource& parent = man().request("/parent");
    ScriptedResource& child = man().request("/child");
    ScriptedResource& grandchild = man().request("/grandchild");
    // The child is requested while the parent's step runs, which is how the system learns who
    // depends on whom.
    parent.duringIteration = [&](ScriptedResource&, Rs::LoadingTask task) {
        if (task == Rs::LT_Loading)
            man().loadResourceAsync(child);
    };
    child.duringIteration = [&](ScriptedResource&, Rs::LoadingTask task) {
        if (task != Rs::LT_Loading)
            return;
        man().loadResourceAsync(grandchild);
        // The parent is recorded as a dependency of its own child, but it is not loaded a second
        // time.
        man().loadResourceAsync(parent); // a cycle
    };
    {
        Rs::ThreadGroupsScope scope(level.mask_);
        man().loadResourceAsync(parent);
    }
    // The scope is closed already, so the child and the grandchild can get the group only from the
    // resource that requested them.
    drain();
    EXPECT_EQ(man().journal(), (Journal{"load /parent", "load /child", "load /grandchild"}));
    EXPECT_EQ(parent.getDependency(0), &child);
    // Asking past the last dependency gives null.
    EXPECT_EQ(parent.getDependency(1), nullptr);
    EXPECT_EQ(child.getDependency(0), &grandchild);
    EXPECT_EQ(child.getDependency(1), &parent);
    for (ScriptedResource* resource : {&parent, &child, &grandchild})
        EXPECT_EQ(resource->getGroupMask(), level.mask_) << resource->getName().text;

    // Loaded already: only the groups spread, through the cycle too.
    {
        Rs::ThreadGroupsScope scope(menu.mask_);
        // Nothing is queued, but the new group is added to the old one along the dependencies. The
        // walk has to stop at resources it has already reached, or the cycle of parent and child
        // would keep it going.
        man().loadResourceAsync(parent);
    }
    EXPECT_FALSE(system().processLoaderIteration());
    for (ScriptedResource* resource : {&parent, &child, &grandchild})
        EXPECT_EQ(resource->getGroupMask(), level.mask_ | menu.mask_) << resource->getName().text;
}

TEST_F(ResourceSystemTest, ShutdownLeavesQueuedWorkUnprocessedAndUnreleased)
{
    const boost::intrusive_ptr<ScriptedResource> resource(&queueLoad("/left"));
    drain();
    bool iterated = false;
    resource->duringIteration = [&](ScriptedResource&, Rs::LoadingTask) { iterated = true; };
    // The map's reference passes to the system, which would drop it after the unload. With ours
    // that makes two.
    man().removeResourceAsync(*resource);
    EXPECT_EQ(resource->referenceCount(), 2); // ours and the one handed to the system

    man_.reset();
    Rs::ResourceSystem::shutdown();
    EXPECT_FALSE(iterated);
    EXPECT_EQ(resource->referenceCount(), 2);

    // Shutdown leaves the system's reference in place, so the test drops it by hand: the count
    // goes from 2 to 1, and our pointer then frees the object.
    intrusive_ptr_release(resource.get()); // what the system would have dropped
    Rs::ResourceSystem::initialize(0);
    man_ = std::make_unique<ScriptedMan>();
}

TEST_F(ResourceSystemTest, DestroyingAManagerUnloadsWhatItHoldsAtOnce)
{
    const boost::intrusive_ptr<ScriptedResource> loaded(&queueLoad("/loaded"));
    // One step for each kind of thread: the manager's destructor has to run both itself, as nobody
    // would take them later.
    loaded->unloadSteps = {{Rs::LIT_BackThread, Rs::IR_MoreIterations}, {Rs::LIT_MainThread, Rs::IR_Done}};
    drain();
    // Its load is still waiting, so destroying the manager must also take it out of the system's
    // list.
    const boost::intrusive_ptr<ScriptedResource> queued(&queueLoad("/queued"));
    EXPECT_TRUE(loaded->isLoaded());

    man_.reset();
    for (ScriptedResource* resource : {loaded.get(), queued.get()})
    {
        EXPECT_FALSE(resource->isLoaded()) << resource->getName().text;
        // Only the pointer in this test is left; the map and the system have let go.
        EXPECT_EQ(resource->referenceCount(), 1) << resource->getName().text;
    }
    // Nothing was left for the loader steps or the main thread.
    EXPECT_FALSE(system().processLoaderIteration());
    EXPECT_TRUE(system().areGroupsLoaded(~std::uint64_t(0)));
    man_ = std::make_unique<ScriptedMan>();
}

// Idle means no work on any resource, whatever its groups: a test that
// deletes the files its resources read waits for this.
TEST_F(ResourceSystemTest, IdleOnlyOnceNothingAtAllIsQueuedOrRunning)
{
    EXPECT_TRUE(system().isIdle());
    const boost::intrusive_ptr<ScriptedResource> resource(&queueLoad("/queued"));
    // Waiting in a list is enough to end idleness, before any thread has taken the work.
    EXPECT_FALSE(system().isIdle());
    drain();
    EXPECT_TRUE(resource->isLoaded());
    EXPECT_TRUE(system().isIdle());
}

// A harness holding the game's clock waits only for what a loader does: the
// main thread's share is left to the next frame, which would never come.
TEST_F(ResourceSystemTest, LoaderWorkEndsWhenOnlyTheMainThreadsShareIsLeft)
{
    EXPECT_FALSE(system().hasLoaderWork());
    const boost::intrusive_ptr<ScriptedResource> resource(&man().request("/split"));
    resource->loadSteps = onLoaderThenMain;
    man().loadResourceAsync(*resource);
    EXPECT_TRUE(system().hasLoaderWork());

    std::optional<bool> duringLoaderStep;
    resource->duringIteration = [&](ScriptedResource&, Rs::LoadingTask) {
        // The callback runs again for the main thread's step during drain(); keeping the first
        // answer leaves the one from the loader's step.
        if (!duringLoaderStep)
            duringLoaderStep = system().hasLoaderWork();
    };
    ASSERT_TRUE(system().processLoaderIteration());
    EXPECT_EQ(duringLoaderStep, true);
    EXPECT_FALSE(system().hasLoaderWork());
    // The two questions part here: the remaining step waits for the main thread, so no loader has
    // work, but the system is not idle.
    EXPECT_FALSE(system().isIdle());
    drain();
    EXPECT_TRUE(resource->isLoaded());
    EXPECT_FALSE(system().hasLoaderWork());
}

// A view built by a loader reads the content of what it asked for while the
// main thread may replace it: what is replaced outlives every step that
// was running then, and no longer.
TEST_F(ResourceSystemTest, ReplacedContentLivesUntilTheLoaderStepsRunningMeanwhileHaveEnded)
{
    struct Content
    {
        Content(std::vector<std::string>& freed, std::string name) : freed(freed), name(std::move(name)) {}
        // Writes down the moment and the order of destruction. The list is held by reference, so
        // it must outlive every Content.
        ~Content() { freed.push_back(name); }
        std::vector<std::string>& freed;
        std::string name;
    };
    std::vector<std::string> freed;
    // A thread of its own, joined at once, makes the replacement come from outside the running
    // step while the order of events stays fixed.
    auto replace = [&](const std::string& name) {
        // The main thread's side, while the loader step may run.
        std::thread([&] { system().retire(std::make_shared<Content>(freed, name)); }).join();
    };

    ScriptedResource& view = man().request("/view");
    view.duringIteration = [&](ScriptedResource&, Rs::LoadingTask) {
        replace("during the step");
        EXPECT_TRUE(freed.empty()) << "freed under the step that may read it";
    };
    man().loadResourceAsync(view);
    ASSERT_TRUE(system().processLoaderIteration());
    replace("after the step");
    // With no step running, the second content is freed as soon as it is retired. The first one
    // still waits, although its step has ended, until the next main-thread pass lets it go.
    EXPECT_EQ(freed, std::vector<std::string>{"after the step"});
    system().processMainThreadIterations();
    EXPECT_EQ(freed, (std::vector<std::string>{"after the step", "during the step"}));
}

// A picture's way: decoded on a loader thread, where its bytes are kept, its
// texture made on the main thread, checked on a loader thread and uploaded on
// the main thread, which lets the bytes go. Past the bound no picture is
// decoded, but those under way go on to their uploads.
TEST_F(ResourceSystemTest, LoadersDecodeNoMoreWhileTheKeptBytesPassTheBound)
{
    const std::vector<Step> pictureSteps = {{Rs::LIT_BackThread, Rs::IR_MoreIterations},
                                            {Rs::LIT_MainThread, Rs::IR_MoreIterations},
                                            {Rs::LIT_BackThread, Rs::IR_MoreIterations},
                                            {Rs::LIT_MainThread, Rs::IR_Done}};
    // Iterations run so far per picture; the callback uses the count to know which of the four
    // steps it is in.
    std::map<std::string, int> steps;
    std::map<std::string, Rs::HeldBytes> kept;
    system().setHeldBytesBound(10);
    for (const char* name : {"/a", "/b", "/c"})
    {
        ScriptedResource& picture = man().request(name);
        picture.loadSteps = pictureSteps;
        picture.duringIteration = [&](ScriptedResource& resource, Rs::LoadingTask) {
            const int step = steps[resource.getName().text]++;
            // The system's total follows the HeldBytes objects: 8 are added by the decoding step,
            // and erasing the entry in the last step gives them back.
            if (step == 0)
                kept[resource.getName().text] = Rs::HeldBytes(8);
            else if (step == 3)
                kept.erase(resource.getName().text);
        };
        queueLoad(name);
    }
    // The bound is compared before a decode starts, so it can be passed by one. With a bound of
    // 10, "/a" starts at 0 and "/b" at 8, giving 16, and then "/c" is refused.
    ASSERT_TRUE(system().processLoaderIteration());
    EXPECT_EQ(system().getHeldBytes(), 8u);
    ASSERT_TRUE(system().processLoaderIteration());
    EXPECT_EQ(system().getHeldBytes(), 16u);
    EXPECT_FALSE(system().processLoaderIteration()) << "/c decoded past the bound";

    // Makes the textures of "/a" and "/b", which puts both back into the loaders' list for their
    // checks.
    system().processMainThreadIterations();
    // The total is still 16, but these loads have begun. Holding them back would block for good,
    // since only their last steps give the bytes back.
    ASSERT_TRUE(system().processLoaderIteration()) << "/a's check waits for the bytes it keeps";
    ASSERT_TRUE(system().processLoaderIteration());
    EXPECT_FALSE(system().processLoaderIteration());
    // "/c" has no entry at all: not even its first step has run.
    EXPECT_EQ(steps, (std::map<std::string, int>{{"/a", 3}, {"/b", 3}}));

    // The uploads release 8 bytes each, so the total returns to 0 and "/c" can go through its four
    // steps.
    system().processMainThreadIterations();
    EXPECT_EQ(system().getHeldBytes(), 0u);
    drain();
    EXPECT_EQ(steps["/c"], 4);

    system().setHeldBytesBound(std::nullopt);
    // Far more than the old bound of 10, so the next load is taken only if the bound is really
    // gone.
    kept["/d"] = Rs::HeldBytes(100);
    queueLoad("/e");
    EXPECT_TRUE(system().processLoaderIteration()) << "no bound";
    kept.clear();
    EXPECT_EQ(system().getHeldBytes(), 0u);
}
