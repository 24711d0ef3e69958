/*
 * Exports the step that moves particles: two vector sources are read and the result goes to a
 * storage. The block has no settings, so it adds nothing to what its base class saves.
 */
#include "engine/common/particles_layout/block_modifier_velocity_move.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/parameter_input.h"
#include "engine/internals/particle/particle_modifier_velocity_move.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"

BlockModifierVelocityMove::BlockModifierVelocityMove() : BlockModifier(kTypeName)
{
    addTypedInput<Vector3>(L"position", false);
    addTypedInput<Vector3>(L"velocity", false);
    addTypedOutput<ParameterInput<Vector3>>(L"position", false);
}

std::unique_ptr<ParticleModifier> BlockModifierVelocityMove::exportTo(ParticlesLayoutExporter& exporter)
{
    ParticleFunctionOutput<Vector3>& position = exporter.getOutput<Vector3>(getInput(0));
    ParticleFunctionOutput<Vector3>& velocity = exporter.getOutput<Vector3>(getInput(1));
    // Looked up apart from the position source, so the position read may be a computed value while
    // the result still lands in the parameter connected to output 0.
    ParticleStorageTyped<Vector3>& target = exporter.getStorage<Vector3>(getOutput(0));
    return std::make_unique<ParticleModifierVelocityMove>(&position, &velocity, &target);
}
