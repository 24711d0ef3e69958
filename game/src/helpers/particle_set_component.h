#pragma once

#include "engine/internals/engine/scene_node_component.h"

#include <vector>

namespace ParticleMesh
{
class Component;
}

// Runs a spawned particle set: stops each emitter after its run time, drops
// each particle system once its last particle has died and, when none is
// left, finishes and (when asked to) destroys its node. The particle systems
// belong to the node.
class ParticleSetComponent : public SceneNodeComponent
{
public:
    struct Entry
    {
        ParticleMesh::Component* particles;
        float timeLeft; // seconds
    };

    explicit ParticleSetComponent(bool destroyNodeWhenDone);
    ParticleSetComponent(const ParticleSetComponent&) = delete;

    void addEntry(ParticleMesh::Component& particles, float runTime);

    void update(float dt) override;
    // A node copy leaves the running effect behind.
    bool isCloneable() const override { return false; }
    // Copying a spawned effect is not expected: an empty component.
    SceneNodeComponent* clone() const override;

    const std::vector<Entry>& getEntries() const { return entries_; }
    bool destroysNodeWhenDone() const { return destroyNodeWhenDone_; }

private:
    std::vector<Entry> entries_;
    bool destroyNodeWhenDone_;
};
