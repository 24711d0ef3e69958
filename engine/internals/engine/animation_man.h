#pragma once

#include "engine/internals/animation/animation.h"
#include "engine/externals/rs/typed/resource_man.h"

#include <cstddef>
#include <mutex>
#include <string>

// The manager of single animations read from ".anim" files. It has no
// default: a name that cannot be loaded gives null, which every user treats
// as a failed load. Loads, lookups and reloads are serialised by its own
// mutex, taken after the animation-set manager's when both are held.
class AnimationMan : public ResourceMan<Animation, AnimationMan>
{
public:
    AnimationPtr loadResource(const std::string& name);
    void resourceChanged(const std::string& path) override;

    // Reads one ".anim" document; null when it holds no animation.
    static AnimationPtr loadAnim(const std::string& name, const char* data, std::size_t size);

private:
    friend class ResourceMan<Animation, AnimationMan>;
    using Base = ResourceMan<Animation, AnimationMan>;

    AnimationMan();

    // Reached only through the locked operations above.
    using Base::getResource;
    using Base::loadResourceUnchecked;
    using Base::loadResourceUncoditional;
    using Base::reloadResource;
    using Base::setResource;

    std::mutex mutex_;
};
