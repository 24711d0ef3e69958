/*
 * Runs a particle effect on a node for a set time, then switches its generator off and waits for
 * the live particles to go. The constructor attaches this component and the loaded particles to
 * the node; update counts the time down and at the end marks both for destruction.
 */
#include "game/src/fx/particles_start_stop.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_generator.h"
#include "engine/internals/particle/scene_utils.h"

#include <algorithm>

namespace Fx
{
namespace
{
void setGeneratorActive(ParticleMesh::Component& particles, bool active)
{
    if (ParticleEmitter* emitter = particles.getEmitter())
        if (ParticleGenerator* generator = emitter->generator())
            generator->setActive(active);
}
}

// A negative run time is raised to 0, since update counts down only from 0 or more and would
// otherwise never set stopped_.
ParticlesStartStop::ParticlesStartStop(const std::string& layoutPath, SceneNode& node, float runTime,
                                       bool disableNodeWhenDone)
    : node_(node), disableNodeWhenDone_(disableNodeWhenDone), timeLeft_(std::max(runTime, 0.0f)),
      layoutPath_(layoutPath)
{
    particles_ = SceneUtils::loadParticlesComponent(layoutPath.c_str(), 0.0f).release();
    // Attached first, so that each frame the stop is decided before the
    // particles are stepped.
    node.attachComponent(this);
    if (particles_)
    {
        node.attachComponent(particles_);
        setGeneratorActive(*particles_, true);
    }
}

void ParticlesStartStop::update(float dt)
{
    // Once marked, particles_ may be on its way out too and must not be touched.
    if (isMarkedForDestruction())
        return;
    // When loading gave no particles the effect ends here, and the node stays enabled even with
    // disableNodeWhenDone_.
    if (!particles_)
    {
        markForDestruction();
        return;
    }
    // With 0.5 left and steps of 0.2 the rest goes 0.3, 0.1, -0.1: the third step stops the
    // generator, and the negative rest keeps this block from running again.
    if (timeLeft_ >= 0.0f)
    {
        timeLeft_ -= dt;
        if (timeLeft_ < 0.0f)
        {
            setGeneratorActive(*particles_, false);
            stopped_ = true;
        }
    }
    const ParticleEmitter* emitter = particles_->getEmitter();
    // Having no live particles is not enough, as there may be none before the first is emitted;
    // the generator must have been stopped too.
    if ((emitter && emitter->liveCount() > 0) || !stopped_)
        return;
    SceneNode* owner = getParent();
    if (disableNodeWhenDone_ && owner && owner->isEnabled())
        owner->setEnabled(false);
    particles_->markForDestruction();
    markForDestruction();
}

SceneNodeComponent* ParticlesStartStop::clone() const
{
    // Passes on the time left, not the full run time; the negative rest of a stopped effect
    // becomes 0 in the constructor.
    return new ParticlesStartStop(layoutPath_, node_, timeLeft_, disableNodeWhenDone_);
}
}
