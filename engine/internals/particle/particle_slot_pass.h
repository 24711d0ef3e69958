#pragma once

#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_storage_typed.h"

#include <span>

// Writes formula(inputs...) into output for every live particle without a
// call per particle, when the output and every input are arrays by slot as
// long as the emitter's; returns false, having done nothing, otherwise.
//
// A slot off the live chain holds no particle, and each parameter gives a
// slot its values again when a particle is born there. So while at least
// half of the slots ever used are live, one straight pass over all of them
// beats the walk along the chain; the live particles get the same values
// either way.
template <class Out, class Formula, class... In>
bool modifyParticlesBySlot(ParticleEmitter& emitter, ParticleStorageTyped<Out>& output, const Formula& formula,
                           const ParticleFunctionOutput<In>&... inputs)
{
    const unsigned capacity = emitter.capacity();
    const std::span<Out> values = output.mutableSlotValues();
    if (values.size() != capacity || ((inputs.slotValues().size() != capacity) || ...))
        return false;
    Out* const out = values.data();
    const auto pass = [&](const In*... in) {
        const unsigned end = emitter.usedSlotEnd();
        if (2 * emitter.liveCount() >= end)
        {
            for (unsigned slot = 0; slot < end; ++slot)
                out[slot] = formula(in[slot]...);
        }
        else
        {
            for (int slot = emitter.liveHead(); slot != -1; slot = emitter.link(slot))
                out[slot] = formula(in[slot]...);
        }
    };
    pass(inputs.slotValues().data()...);
    return true;
}
