#pragma once

#include "engine/externals/rs/resource_man.h"
#include "engine/externals/rs/typed/engine_resource_loader_factory.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <utility>
#include <vector>

// A manager's loader factories, asked in registration order, and the default
// core that resources show while they have none of their own.
template <class T, class Core>
class EngineResourceLoaders : public Rs::ResourceManTyped<T>
{
public:
    // Resources are unloaded while the factories and the default core exist.
    ~EngineResourceLoaders() override { this->removeAllResourcesNow(); }

    // The first loader a factory offers; none when no factory can load it.
    std::unique_ptr<EngineResourceLoader<T>> createLoader(T& resource) const
    {
        for (const std::unique_ptr<EngineResourceLoaderFactory<T>>& factory : factories_)
            if (std::unique_ptr<EngineResourceLoader<T>> loader = factory->createLoader(resource))
                return loader;
        return nullptr;
    }

    // Factories are added before anything is loaded.
    void addLoaderFactory(std::unique_ptr<EngineResourceLoaderFactory<T>> factory)
    {
        factories_.push_back(std::move(factory));
    }

    Core* getDefaultResourceCore() const { return defaultCore_.get(); }

    // Main thread. Resources showing the previous default show the new one.
    void setDefaultResourceCore(std::unique_ptr<Core> core)
    {
        const std::unique_ptr<Core> previous = std::exchange(defaultCore_, std::move(core));
        std::vector<boost::intrusive_ptr<T>> showingPrevious;
        this->forEachResource([&](Rs::Resource& resource) {
            T& typed = static_cast<T&>(resource);
            if (typed.getCurrentCore() == previous.get())
                showingPrevious.emplace_back(&typed);
        });
        for (const boost::intrusive_ptr<T>& resource : showingPrevious)
            resource->updateCurrentCore();
    }

protected:
    EngineResourceLoaders() = default;

private:
    std::unique_ptr<Core> defaultCore_;
    std::vector<std::unique_ptr<EngineResourceLoaderFactory<T>>> factories_;
};
