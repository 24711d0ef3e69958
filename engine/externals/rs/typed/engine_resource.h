#pragma once

#include "engine/externals/rs/resource.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/resource_update_callback.h"
#include "engine/externals/rs/typed/engine_resource_loaders.h"

#include "engine/internals/logger/logger.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

// A resource loaded in iterations by a loader its manager's factories offer.
// Users read the current core: its own once loaded, else the manager's
// default core.
template <class T, class Core>
class EngineResource : public Rs::Resource, public ResourceUpdateCallback
{
public:
    using Loaders = EngineResourceLoaders<T, Core>;

    EngineResource(Rs::ResourceManTyped<T>& manager, const CrcString& name)
        : Rs::Resource(manager, name), loaders_(static_cast<Loaders&>(manager)),
          currentCore_(loaders_.getDefaultResourceCore())
    {
    }

    Core* getCurrentCore() const { return currentCore_.load(std::memory_order_acquire); }
    Core* getCore() const { return core_.get(); }
    Loaders& getLoaders() const { return loaders_; }

    // Main thread: the new core (or the default when none) is shown, the
    // handles are told, and the previous core goes once no loader step that
    // may have read it is still running.
    void setCore(std::unique_ptr<Core> core)
    {
        std::shared_ptr<Core> replaced = std::exchange(core_, std::move(core));
        updateCurrentCore();
        if (replaced)
            Rs::ResourceSystem::instance().retire(std::move(replaced));
    }

    // Main thread: shows its own core, or the manager's current default when
    // it has none, and tells the handles.
    void updateCurrentCore()
    {
        currentCore_.store(core_ ? core_.get() : loaders_.getDefaultResourceCore(), std::memory_order_release);
        notifyInstancesReloaded();
    }

    void resourceChanged(const std::string& path) override
    {
        disconnectAll();
        Rs::ResourceSystem::instance().addResourceToAsyncProcessList(*this, Rs::PJ_Reload);
    }

protected:
    Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask currentTask) override
    {
        if (currentTask != Rs::LT_Loading)
            ORB_CHECK(currentTask == Rs::LT_Unloading);
        // Without a loader the first iteration finds one, which may probe
        // files: a loader thread's work.
        return loader_ ? loader_->getLoadingIterationTypeImpl(currentTask) : Rs::LIT_BackThread;
    }

    Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask currentTask) override
    {
        if (currentTask == Rs::LT_Loading)
        {
            if (!loader_)
                loader_ = loaders_.createLoader(static_cast<T&>(*this));
            if (!loader_)
                return Rs::IR_Failed;
            return loader_->doLoadingIterationImpl(Rs::LT_Loading);
        }
        ORB_CHECK(currentTask == Rs::LT_Unloading);
        if (!loader_)
            return Rs::IR_Done;
        const Rs::IterationResult result = loader_->doLoadingIterationImpl(Rs::LT_Unloading);
        if (result == Rs::IR_Done)
        {
            loader_.reset();
            disconnectAll();
        }
        return result;
    }

private:
    Loaders& loaders_;
    std::unique_ptr<Core> core_;
    // Read by loader threads that build views while the main thread swaps it.
    std::atomic<Core*> currentCore_;
    std::unique_ptr<EngineResourceLoader<T>> loader_;
};
