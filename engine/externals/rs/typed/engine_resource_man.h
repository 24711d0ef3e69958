#pragma once

#include "engine/externals/rs/typed/engine_resource.h"
#include "engine/externals/rs/typed/engine_resource_loaders.h"
#include "engine/externals/rs/typed/resource_name.h"

#include "engine/internals/logger/logger.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <string>
#include <thread>

// The singleton manager of one engine resource type (textures, materials,
// sounds). Loads go through the resource system: queued to the loader
// threads, or run at once on the manager's own thread when asynchronous
// loading is off.
template <class Man, class T, class Core>
class EngineResourceMan : public EngineResourceLoaders<T, Core>
{
public:
    static void initialize()
    {
        ORB_CHECK(!resourceMan_);
        if (!resourceMan_)
            resourceMan_ = new Man();
    }

    static Man* instance()
    {
        ORB_CHECK(resourceMan_);
        return resourceMan_;
    }

    // Between initialize() and shutdown(); a program may run without some
    // managers (without sound, there is no sound manager).
    static bool isInitialized() { return resourceMan_ != nullptr; }

    static void shutdown()
    {
        ORB_CHECK(resourceMan_);
        // Still reachable while its resources unload.
        delete resourceMan_;
        resourceMan_ = nullptr;
    }

    // Never none: a resource that cannot be loaded shows the default core.
    boost::intrusive_ptr<T> loadResource(const char* fileName)
    {
        const std::string name = normalizeResourceName(fileName);
        const boost::intrusive_ptr<Rs::Resource> found = this->findOrCreateResource(CrcString(name));
        T& resource = static_cast<T&>(*found);
        if (asyncLoading_.load(std::memory_order_relaxed) || std::this_thread::get_id() != ownThread_)
            this->loadResourceAsync(resource);
        else
            this->loadResourceNow(resource);
        return &resource;
    }

    boost::intrusive_ptr<T> loadResource(const std::string& fileName) { return loadResource(fileName.c_str()); }

    // On by default; its users turn it off while they want loads finished
    // before loadResource returns.
    void setAsyncLoading(bool asyncLoading) { asyncLoading_.store(asyncLoading, std::memory_order_relaxed); }
    bool isAsyncLoading() const { return asyncLoading_.load(std::memory_order_relaxed); }

protected:
    EngineResourceMan() : ownThread_(std::this_thread::get_id()) {}

private:
    static inline Man* resourceMan_ = nullptr;

    const std::thread::id ownThread_;
    std::atomic<bool> asyncLoading_{true};
};
