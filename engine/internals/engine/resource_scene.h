#pragma once

#include "engine/internals/engine/scene.h"
#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <memory>

// A loaded scene shared by its users, who copy its tree into scenes of their
// own; it is never drawn itself. A reload swaps the scene inside while the
// object, and so every user's pointer, stays.
class ResourceScene : public IntrusivePtrBase
{
public:
    ResourceScene() = default;
    explicit ResourceScene(std::unique_ptr<Scene> loaded) : scene(std::move(loaded)) {}
    ResourceScene(const ResourceScene&) = delete;
    ResourceScene& operator=(const ResourceScene&) = delete;

    std::unique_ptr<Scene> scene;
};
