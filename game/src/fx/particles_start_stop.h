#pragma once

#include "engine/internals/engine/scene_node_component.h"

#include <string>

namespace ParticleMesh
{
class Component;
}

namespace Fx
{
// Plays a particle layout on a node for a run time, then stops the emission,
// waits for the last particle to die and removes the particle component and
// itself. Create it with new; it attaches itself to the node.
class ParticlesStartStop : public SceneNodeComponent
{
public:
    ParticlesStartStop(const std::string& layoutPath, SceneNode& node, float runTime, bool disableNodeWhenDone);
    ParticlesStartStop(const ParticlesStartStop&) = delete;
    ParticlesStartStop& operator=(const ParticlesStartStop&) = delete;

    void update(float dt) override;
    // A node copy does not take the effect along.
    bool isCloneable() const override { return false; }
    // Constructed anew on the same node, with the time still left.
    SceneNodeComponent* clone() const override;

    ParticleMesh::Component* getParticleComponent() const { return particles_; }
    bool isStopped() const { return stopped_; }
    float getTimeLeft() const { return timeLeft_; }

private:
    SceneNode& node_;
    ParticleMesh::Component* particles_ = nullptr; // owned by the node
    bool stopped_ = false;
    bool disableNodeWhenDone_;
    float timeLeft_;
    std::string layoutPath_;
};
}
