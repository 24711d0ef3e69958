/*
 * Counts down each entry's run time, then switches its emitter off and waits for the live
 * particles to die before dropping the system. When the list is empty the component ends itself
 * and, if told to, its node. Entries therefore have to be added before the first update.
 */
#include "game/src/helpers/particle_set_component.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_generator.h"

ParticleSetComponent::ParticleSetComponent(bool destroyNodeWhenDone) : destroyNodeWhenDone_(destroyNodeWhenDone) {}

void ParticleSetComponent::addEntry(ParticleMesh::Component& particles, float runTime)
{
    entries_.push_back({&particles, runTime});
}

void ParticleSetComponent::update(float dt)
{
    // killParticleComponents() marks this component along with the particle systems, so the
    // pointers in entries_ must not be followed any more.
    if (isMarkedForDestruction())
        return;
    for (auto entry = entries_.begin(); entry != entries_.end();)
    {
        entry->timeLeft -= dt;
        if (entry->timeLeft >= 0.0f)
        {
            ++entry;
            continue;
        }
        ParticleEmitter* emitter = entry->particles->getEmitter();
        ParticleGenerator* generator = emitter ? emitter->generator() : nullptr;
        // The time stays negative while the last particles die, so this point is reached on each
        // update until then.
        if (generator && generator->isActive())
            generator->setActive(false);
        if (emitter && emitter->liveCount() > 0)
        {
            ++entry;
            continue;
        }
        entry->particles->markForDestruction();
        entry = entries_.erase(entry);
    }
    if (!entries_.empty())
        return;
    markForDestruction();
    if (destroyNodeWhenDone_)
        if (SceneNode* owner = getParent())
            owner->markForDestruction();
}

SceneNodeComponent* ParticleSetComponent::clone() const
{
    ORB_NOENTRY();
    // With true, the first update of this empty component would destroy the node it was put on.
    return new ParticleSetComponent(false);
}
