#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/particle/particle_function.h"
#include "engine/internals/particle/particle_function_output.h"

// A fresh draw at every read, whatever the particle: two readers of one
// particle get independent values (values fixed for a life are parameters).
template <class T>
class ParticleFunctionDistributionTyped : public ParticleFunction, public ParticleFunctionOutput<T>
{
public:
    explicit ParticleFunctionDistributionTyped(DistributionPtr<T> distribution) : distribution_(std::move(distribution))
    {
    }

    T getValue(const ParticleIterator&) const override { return distribution_->generate(); }
    const T* uniformValue() const override { return distribution_->fixedValue(); }

    const DistributionPtr<T>& distribution() const { return distribution_; }

private:
    DistributionPtr<T> distribution_;
};
