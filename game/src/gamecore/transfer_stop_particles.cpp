#include "game/src/gamecore/transfer_stop_particles.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
void StopParticles::doStart(ExploreObject& object, const std::string& from, const std::string& /*to*/)
{
    root_ = getStateRoot(object, from);
    if (!root_)
        return;
    root_->setEnabled(true);
    ParticleMesh::setEmittingRecursive(*root_, false);
}

void StopParticles::doUpdate(float /*dt*/)
{
    if (!root_)
        return;
    // A hidden view counts as finished, with its whole subtree.
    if (!ParticleMesh::noParticlesAliveRecursive(*root_, true))
        return;
    doInterrupt();
    onFinish();
}

void StopParticles::doInterrupt()
{
    if (!root_)
        return;
    // Emitting again, ready for the next time the state is shown.
    ParticleMesh::setEmittingRecursive(*root_, true);
    root_->setEnabled(false);
    root_ = nullptr;
}
}
