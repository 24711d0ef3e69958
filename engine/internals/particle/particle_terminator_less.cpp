/*
 * Erases particles by comparing two floats each, through direct slot reads when both inputs allow
 * them and through getValue otherwise.
 */
#include "engine/internals/particle/particle_terminator_less.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_slot_reader.h"

void ParticleTerminatorLess::terminateParticles(ParticleEmitter& emitter, float)
{
    ORB_CHECK(param1_ && param2_);
    if (!(param1_ && param2_))
        return;
    // Inputs that draw or compute keep their calls, in the order of the reads below.
    const ParticleSlotReader<float> first(*param1_, emitter.capacity());
    const ParticleSlotReader<float> second(*param2_, emitter.capacity());
    if (first && second)
    {
        // No step in the loop header: erasing already returns the iterator to go on with, so only
        // a kept particle is stepped over.
        for (ParticleIterator it = emitter.begin(); it;)
        {
            if (first[it.index()] < second[it.index()])
                it = emitter.eraseParticle(it);
            else
                ++it;
        }
        return;
    }
    for (ParticleIterator it = emitter.begin(); it;)
    {
        // Separate statements fix the order of the reads, which the operands of a comparison would
        // not.
        const float v1 = param1_->getValue(it);
        const float v2 = param2_->getValue(it);
        if (v1 < v2)
            it = emitter.eraseParticle(it);
        else
            ++it;
    }
}
