/*
 * Switches a generator on or off, storing the flag before the hook runs.
 */
#include "engine/internals/particle/particle_generator.h"

void ParticleGenerator::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    onActiveChanged(active);
}
