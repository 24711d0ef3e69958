#pragma once

#include "engine/externals/rs/resource_man.h"
#include "engine/externals/rs/resource_system.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RsTest
{
struct Step
{
    Rs::LoadIterationType where;
    Rs::IterationResult result;
};

class ScriptedMan;

// A resource whose iterations follow a script per task and are written to its
// manager's journal as "load /name" or "unload /name".
class ScriptedResource : public Rs::Resource
{
public:
    ScriptedResource(Rs::ResourceManTyped<ScriptedResource>& manager, const CrcString& name);

    std::vector<Step> loadSteps{{Rs::LIT_BackThread, Rs::IR_Done}};
    std::vector<Step> unloadSteps{{Rs::LIT_MainThread, Rs::IR_Done}};
    // Runs inside every iteration, before it is journalled.
    std::function<void(ScriptedResource&, Rs::LoadingTask)> duringIteration;

protected:
    Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask task) override;
    Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask task) override;

private:
    std::vector<Step>& steps(Rs::LoadingTask task) { return task == Rs::LT_Loading ? loadSteps : unloadSteps; }

    ScriptedMan& manager_;
    std::size_t loadStep_ = 0;
    std::size_t unloadStep_ = 0;
};

class ScriptedMan : public Rs::ResourceManTyped<ScriptedResource>
{
public:
    // Tests end idle; their hooks refer to what the test body owned.
    ~ScriptedMan() override
    {
        forEachResource(
            [](Rs::Resource& resource) { static_cast<ScriptedResource&>(resource).duringIteration = nullptr; });
        removeAllResourcesNow();
    }

    ScriptedResource& request(const std::string& name)
    {
        return static_cast<ScriptedResource&>(*findOrCreateResource(CrcString(name)));
    }

    void record(const std::string& entry)
    {
        std::lock_guard lock(journalMutex_);
        journal_.push_back(entry);
    }

    std::vector<std::string> journal() const
    {
        std::lock_guard lock(journalMutex_);
        return journal_;
    }

    void clearJournal()
    {
        std::lock_guard lock(journalMutex_);
        journal_.clear();
    }

private:
    mutable std::mutex journalMutex_;
    std::vector<std::string> journal_;
};

inline ScriptedResource::ScriptedResource(Rs::ResourceManTyped<ScriptedResource>& manager, const CrcString& name)
    : Rs::Resource(manager, name), manager_(static_cast<ScriptedMan&>(manager))
{
}

inline Rs::LoadIterationType ScriptedResource::getLoadingIterationTypeImpl(Rs::LoadingTask task)
{
    const std::size_t step = task == Rs::LT_Loading ? loadStep_ : unloadStep_;
    return steps(task).at(step).where;
}

inline Rs::IterationResult ScriptedResource::doLoadingIterationImpl(Rs::LoadingTask task)
{
    if (duringIteration)
        duringIteration(*this, task);
    manager_.record((task == Rs::LT_Loading ? "load " : "unload ") + getName().text);
    std::size_t& step = task == Rs::LT_Loading ? loadStep_ : unloadStep_;
    const Rs::IterationResult result = steps(task).at(step).result;
    step = Rs::taskEnded(result) ? 0 : step + 1;
    return result;
}

// Plans a job for the resource as its manager would.
inline void queueJob(Rs::Resource& resource, Rs::PlannedJob job)
{
    Rs::ResourceSystem::instance().addResourceToAsyncProcessList(resource, job);
}

// Logging on, a resource system and one scripted manager per test.
class SystemTest : public ::testing::Test
{
protected:
    // 0 loader threads: the test pumps the loader steps itself.
    explicit SystemTest(int threadCount = 0) : threadCount_(threadCount) {}

    void SetUp() override
    {
        GlobalConfig::initialize(false, true);
        LogCapture::instance().clear();
        Rs::ResourceSystem::initialize(threadCount_);
        system().setBudget(std::nullopt);
        man_ = std::make_unique<ScriptedMan>();
    }

    void TearDown() override
    {
        man_.reset();
        Rs::ResourceSystem::shutdown();
        GlobalConfig::shutdown();
    }

    static Rs::ResourceSystem& system() { return Rs::ResourceSystem::instance(); }
    ScriptedMan& man() { return *man_; }

    // Runs loader steps and main-thread passes until neither does anything.
    void drain()
    {
        for (;;)
        {
            bool worked = false;
            while (system().processLoaderIteration())
                worked = true;
            const std::size_t before = man().journal().size();
            system().processMainThreadIterations();
            if (!worked && man().journal().size() == before && !system().processLoaderIteration())
                return;
        }
    }

    // Loads in the calling thread's current groups, through the queues.
    ScriptedResource& queueLoad(const std::string& name)
    {
        ScriptedResource& resource = man().request(name);
        man().loadResourceAsync(resource);
        return resource;
    }

    const int threadCount_;
    std::unique_ptr<ScriptedMan> man_;
};

using Journal = std::vector<std::string>;
}
