#pragma once

#include "engine/internals/particle/particle_function_output.h"
#include "engine/internals/particle/particle_parameter.h"
#include "engine/internals/particle/particle_storage_typed.h"

// A parameter of one value type: readable as a function output, writable by modifiers.
template <class T>
class ParticleParameterTyped : public ParticleParameter,
                               public ParticleFunctionOutput<T>,
                               public ParticleStorageTyped<T>
{
};
