#pragma once

#include "engine/internals/particle/particle_function_output.h"

// One of several outputs of a function, answered by a member of its owner.
template <class T, class Owner>
class ParticleFunctionOutputMethod : public ParticleFunctionOutput<T>
{
public:
    using Method = T (Owner::*)(const ParticleIterator&) const;

    ParticleFunctionOutputMethod(const Owner& owner, Method method) : owner_(&owner), method_(method) {}

    T getValue(const ParticleIterator& particle) const override { return (owner_->*method_)(particle); }

private:
    const Owner* owner_;
    Method method_;
};
