/*
 * Exports the test that ends a particle's life from two float sources. Input 0 becomes the left
 * side and input 1 the right, so swapping the connections reverses the condition; the block has no
 * other settings.
 */
#include "engine/common/particles_layout/block_terminator_conditional.h"

#include "engine/internals/particle/particle_terminator_less.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"

BlockTerminatorConditional::BlockTerminatorConditional() : BlockTerminator(kTypeName)
{
    addTypedInput<float>(L"v1", false);
    addTypedInput<float>(L"v2", false);
}

std::unique_ptr<ParticleTerminator> BlockTerminatorConditional::exportTo(ParticlesLayoutExporter& exporter)
{
    ParticleFunctionOutput<float>& first = exporter.getOutput<float>(getInput(0));
    ParticleFunctionOutput<float>& second = exporter.getOutput<float>(getInput(1));
    return std::make_unique<ParticleTerminatorLess>(&first, &second);
}
