#pragma once

#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/externals/rs/typed/resource_man.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// The manager of animation sets read from ".animset" files. From its
// creation a thread of its own walks the whole virtual file system and loads
// every set file it finds; the main thread's requests are served meanwhile.
//
// Lock order: this manager's mutex first, then AnimationMan's (member
// animations load while a set loads). Every load, lookup and reload of this
// manager runs under its mutex; nothing is called back while it is held.
class AnimationSetMan : public ResourceMan<AnimationSet<SceneNode>, AnimationSetMan>
{
public:
    using SetPtr = boost::intrusive_ptr<AnimationSet<SceneNode>>;

    ~AnimationSetMan() override;

    // Whether managers created from now on start the preloading walk (on by
    // default; tests switch it off).
    static void setPreloading(bool enabled);

    // The set, loaded on first use; the "default" set when it cannot be loaded.
    SetPtr loadAnimationSet(const std::string& name);
    // A set already loaded, or null.
    SetPtr findAnimationSet(const std::string& name);
    void resourceChanged(const std::string& path) override;
    // True once the preloading walk has ended (or was never started).
    bool isPreloadFinished() const { return preloadFinished_.load(std::memory_order_acquire); }

    // Reads one ".animset" document into a new set, or null.
    static SetPtr loadAnimationSetXml(const std::string& name, const char* data, std::size_t size);
    // Reads a set file without entering it into the manager; null when the
    // file cannot be read.
    static SetPtr loadAnimationSetFromFile(const std::string& path, const std::string& name);

private:
    friend class ResourceMan<AnimationSet<SceneNode>, AnimationSetMan>;
    using Base = ResourceMan<AnimationSet<SceneNode>, AnimationSetMan>;

    AnimationSetMan();

    // Reached only through the locked operations above.
    using Base::getResource;
    using Base::loadResource;
    using Base::loadResourceUnchecked;
    using Base::loadResourceUncoditional;
    using Base::reloadResource;
    using Base::setResource;

    void loadAllAnimsetsThread();
    void walkFolder(const std::string& folder);

    static inline std::atomic<bool> preloading_{true};

    std::mutex mutex_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> preloadFinished_{false};
    std::thread thread_;
};
