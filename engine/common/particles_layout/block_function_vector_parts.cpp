/*
 * Lets layouts take vectors apart, assemble them, measure their angle and clamp floats. Each
 * constructor fixes the order of the connectors, and the matching export relies on that order when
 * it resolves inputs by index, creates the runtime function and registers its results. A function
 * with one result is registered itself, while the split function registers three separate parts.
 */
#include "engine/common/particles_layout/block_function_vector_parts.h"

#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/particle_function_angle.h"
#include "engine/internals/particle/particle_function_clamp.h"
#include "engine/internals/particle/particle_function_join.h"
#include "engine/internals/particle/particle_function_split.h"
#include "engine/common/particles_layout/particles_layout_exporter.h"

BlockFunctionSplit::BlockFunctionSplit() : BlockFunction(kTypeName)
{
    addTypedInput<Vector3>(L"vector", false);
    addTypedOutput<float>(L"x", true);
    addTypedOutput<float>(L"y", true);
    addTypedOutput<float>(L"z", true);
}

std::unique_ptr<ParticleFunction> BlockFunctionSplit::exportTo(ParticlesLayoutExporter& exporter)
{
    auto function = std::make_unique<ParticleFunctionSplit>(&exporter.getOutput<Vector3>(getInput(0)));
    // The three parts are reached through the split function, so the returned object must stay
    // alive while they are read. Their order matches the constructor's: for the vector (1, 2, 3),
    // a block connected to output 1 reads 2.
    exporter.setOutput<float>(getOutput(0), function->outputX());
    exporter.setOutput<float>(getOutput(1), function->outputY());
    exporter.setOutput<float>(getOutput(2), function->outputZ());
    return function;
}

BlockFunctionJoin::BlockFunctionJoin() : BlockFunction(kTypeName)
{
    addTypedInput<float>(L"x", false);
    addTypedInput<float>(L"y", false);
    addTypedInput<float>(L"z", false);
    addTypedOutput<Vector3>(L"vector", true);
}

std::unique_ptr<ParticleFunction> BlockFunctionJoin::exportTo(ParticlesLayoutExporter& exporter)
{
    // Each input is resolved separately, so one source may feed all three. Loading version 0
    // layouts relies on this to turn a single float 2 into (2, 2, 2).
    ParticleFunctionOutput<float>& x = exporter.getOutput<float>(getInput(0));
    ParticleFunctionOutput<float>& y = exporter.getOutput<float>(getInput(1));
    ParticleFunctionOutput<float>& z = exporter.getOutput<float>(getInput(2));
    auto function = std::make_unique<ParticleFunctionJoin>(&x, &y, &z);
    exporter.setOutput<Vector3>(getOutput(0), *function);
    return function;
}

BlockFunctionAngle::BlockFunctionAngle() : BlockFunction(kTypeName)
{
    addTypedInput<Vector3>(L"dir", false);
    addTypedOutput<float>(L"angle", true);
}

std::unique_ptr<ParticleFunction> BlockFunctionAngle::exportTo(ParticlesLayoutExporter& exporter)
{
    auto function = std::make_unique<ParticleFunctionAngle>(&exporter.getOutput<Vector3>(getInput(0)));
    exporter.setOutput<float>(getOutput(0), *function);
    return function;
}

BlockFunctionClamp::BlockFunctionClamp() : BlockFunction(kTypeName)
{
    addTypedInput<float>(L"x", false);
    addTypedOutput<float>(L"[x]", true);
}

std::unique_ptr<ParticleFunction> BlockFunctionClamp::exportTo(ParticlesLayoutExporter& exporter)
{
    auto function = std::make_unique<ParticleFunctionClamp>(&exporter.getOutput<float>(getInput(0)), lower_, upper_);
    exporter.setOutput<float>(getOutput(0), *function);
    return function;
}
