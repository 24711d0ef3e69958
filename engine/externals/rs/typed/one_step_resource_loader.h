#pragma once

#include "engine/externals/rs/typed/engine_resource_loader.h"

#include "engine/internals/logger/logger.h"

#include <memory>

// A loader for formats read in one step: the file is read into a core on a
// loader thread, and the core is installed on the main thread.
template <class T, class Core>
class OneStepResourceLoader : public EngineResourceLoader<T>
{
public:
    using EngineResourceLoader<T>::EngineResourceLoader;

    Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask task) override
    {
        if (task == Rs::LT_Unloading)
            return Rs::LIT_MainThread;
        return state_ == S_CoreRead ? Rs::LIT_MainThread : Rs::LIT_BackThread;
    }

    Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask task) override
    {
        if (task == Rs::LT_Unloading)
        {
            resourceCore_.reset();
            this->resource_.setCore(nullptr);
            return Rs::IR_Done;
        }
        switch (state_)
        {
        case S_NotStarted:
            resourceCore_ = load();
            if (!resourceCore_)
                return Rs::IR_Failed;
            state_ = S_CoreRead;
            return Rs::IR_MoreIterations;
        case S_CoreRead:
            ORB_CHECK(resourceCore_.get());
            this->resource_.setCore(std::move(resourceCore_));
            state_ = S_Loaded;
            return Rs::IR_Done;
        default:
            ORB_CHECK(state_ == S_Loaded);
            return Rs::IR_Done;
        }
    }

protected:
    // Reads the file into a new core; none when it cannot.
    virtual std::unique_ptr<Core> load() = 0;

private:
    enum State
    {
        S_NotStarted = 0,
        S_CoreRead = 1,
        S_Loaded = 2
    };

    int state_ = S_NotStarted;
    std::unique_ptr<Core> resourceCore_;
};
