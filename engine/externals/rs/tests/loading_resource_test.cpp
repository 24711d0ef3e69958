/*
 * Checks how a single resource orders its load, unload and reload jobs, and what isLoaded()
 * answers meanwhile. A test scripts the iterations through loadSteps, unloadSteps and
 * duringIteration, queues jobs and lets drain() work them off. The manager's journal gets one
 * entry per iteration run, so comparing it shows which tasks ran and in what order.
 */
#include "engine/externals/rs/tests/rs_test_support.h"

#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace RsTest;

using LoadingResourceTest = SystemTest;

namespace
{
// Queues a job from inside the first iteration of the given task.
void queueDuring(ScriptedResource& resource, Rs::LoadingTask during, Rs::PlannedJob job)
{
    // The done flag lives in the callback and lets the job be queued once. Without it a reload
    // queued during a load would be queued again by its own load, and drain() would not come to an
    // end.
    resource.duringIteration = [during, job, done = false](ScriptedResource& self, Rs::LoadingTask task) mutable {
        if (task != during || done)
            return;
        done = true;
        queueJob(self, job);
    };
}
}

TEST_F(LoadingResourceTest, LoadedOnlyOnceALoadEndedAndNothingIsPending)
{
    ScriptedResource& resource = man().request("/a");
    EXPECT_FALSE(resource.isLoaded());
    man().loadResourceAsync(resource);
    EXPECT_FALSE(resource.isLoaded());
    drain();
    EXPECT_TRUE(resource.isLoaded());

    queueJob(resource, Rs::PJ_Reload);
    EXPECT_FALSE(resource.isLoaded());
    drain();
    EXPECT_TRUE(resource.isLoaded());

    // Held by another thread: not known to be loaded.
    std::unique_lock held(resource.getQueueMutex());
    // The async policy forces a second thread; a deferred call would run on this one, which holds
    // the lock. isLoaded() has to answer without waiting for the mutex, because this thread keeps
    // it until get() returns.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return resource.isLoaded(); }).get());
    // The holder itself still gets the answer.
    EXPECT_TRUE(resource.isLoaded());
}

TEST_F(LoadingResourceTest, AFailedLoadStillCountsAsLoaded)
{
    ScriptedResource& resource = man().request("/broken");
    // The only step fails, yet isLoaded() turns true: it tells that the load has ended, not that
    // it worked.
    resource.loadSteps = {{Rs::LIT_BackThread, Rs::IR_Failed}};
    man().loadResourceAsync(resource);
    drain();
    EXPECT_TRUE(resource.isLoaded());
}

struct JobCase
{
    const char* name;
    std::function<void(ScriptedMan&, ScriptedResource&)> arrange; // the resource is loaded already when loadedFirst
    bool loadedFirst;
    // One entry per iteration run after arrange; a load made for loadedFirst is cleared from the
    // journal beforehand.
    Journal journal;
    bool loadedAfter;
};

TEST_F(LoadingResourceTest, JobsWaitForOrReplaceTheCurrentTask)
{
    const JobCase cases[] = {
        {"unload during a running load waits for it",
         [](ScriptedMan& m, ScriptedResource& r) {
             queueDuring(r, Rs::LT_Loading, Rs::PJ_Unload);
             m.loadResourceAsync(r);
         },
         false,
         {"load /r", "unload /r"},
         false},
        {"load during a running unload waits for it",
         [](ScriptedMan& m, ScriptedResource& r) {
             queueDuring(r, Rs::LT_Unloading, Rs::PJ_Load);
             queueJob(r, Rs::PJ_Unload);
         },
         true,
         {"unload /r", "load /r"},
         true},
        {"load queued during a queued unload waits for it",
         [](ScriptedMan& m, ScriptedResource& r) {
             // Neither job has started when the second arrives, yet they do not cancel out: both
             // run, in this order.
             queueJob(r, Rs::PJ_Unload);
             queueJob(r, Rs::PJ_Load);
         },
         true,
         {"unload /r", "load /r"},
         true},
        {"unload replaces a queued load at once",
         [](ScriptedMan& m, ScriptedResource& r) {
             // The load has not started, so it is dropped and leaves no journal entry. The unload
             // still runs, although nothing was loaded.
             m.loadResourceAsync(r);
             queueJob(r, Rs::PJ_Unload);
         },
         false,
         {"unload /r"},
         false},
        {"reload unloads then loads",
         [](ScriptedMan& m, ScriptedResource& r) { queueJob(r, Rs::PJ_Reload); },
         true,
         {"unload /r", "load /r"},
         true},
        {"a reload whose unload fails still loads",
         [](ScriptedMan& m, ScriptedResource& r) {
             r.unloadSteps = {{Rs::LIT_MainThread, Rs::IR_Failed}};
             queueJob(r, Rs::PJ_Reload);
         },
         true,
         {"unload /r", "load /r"},
         true},
        {"a job queued while an iteration runs is not queued twice",
         [](ScriptedMan& m, ScriptedResource& r) {
             // The reload arrives in the first of two load iterations. The load finishes first
             // (two entries), then come one unload and two more load iterations, five in all.
             r.loadSteps = {{Rs::LIT_BackThread, Rs::IR_MoreIterations}, {Rs::LIT_MainThread, Rs::IR_Done}};
             queueDuring(r, Rs::LT_Loading, Rs::PJ_Reload);
             m.loadResourceAsync(r);
         },
         false,
         {"load /r", "load /r", "unload /r", "load /r", "load /r"},
         true},
    };
    for (const JobCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new manager gives each case a fresh "/r" without the steps and callback scripted by
        // the case before.
        man_ = std::make_unique<ScriptedMan>();
        ScriptedResource& resource = man().request("/r");
        if (test.loadedFirst)
        {
            man().loadResourceAsync(resource);
            drain();
            man().clearJournal();
        }
        test.arrange(man(), resource);
        drain();
        EXPECT_EQ(man().journal(), test.journal);
        EXPECT_EQ(resource.isLoaded(), test.loadedAfter);
    }
    // Debug checks report with the word "failed" too, so this covers them as well. The unload that
    // fails inside a reload must not be logged as a failure either.
    EXPECT_FALSE(LogCapture::instance().contains("failed"));
}

TEST_F(LoadingResourceTest, PlanningWithoutTheQueueLockIsReportedAndLeavesTheLockFree)
{
    ScriptedResource& resource = man().request("/a");
    resource.setPlannedJob(Rs::PJ_Load);
    EXPECT_TRUE(LogCapture::instance().contains("debug check (loadingQueueMutex_.heldByCurrentThread()) failed"));
    // An assertion that stops the test, because the unlock() below is only allowed if this thread
    // got the lock.
    ASSERT_TRUE(resource.getQueueMutex().try_lock());
    resource.getQueueMutex().unlock();

    LogCapture::instance().clear();
    {
        std::lock_guard lock(resource.getQueueMutex());
        resource.setPlannedJob(Rs::PJ_Unload);
    }
    EXPECT_FALSE(LogCapture::instance().contains("debug check"));
}
