#include "particle/particle_terminator_less.h"

#include "logger/logger.h"
#include "particle/particle_emitter.h"

void ParticleTerminatorLess::terminateParticles(ParticleEmitter& emitter, float)
{
    ORB_CHECK(param1_ && param2_);
    if (!(param1_ && param2_))
        return;
    for (ParticleIterator it = emitter.begin(); it;)
    {
        const float v1 = param1_->getValue(it);
        const float v2 = param2_->getValue(it);
        if (v1 < v2)
            it = emitter.eraseParticle(it);
        else
            ++it;
    }
}
