#pragma once

#include "engine/internals/particle/particle_function_output.h"

#include <cstddef>
#include <span>

// One input of a per-particle loop, read without a call per particle: from
// an array by slot (as long as the emitter's arrays), or one value for all.
// False when the input computes or draws at each read and so must be read
// through getValue, particle by particle in chain order.
template <class T>
class ParticleSlotReader
{
public:
    ParticleSlotReader(const ParticleFunctionOutput<T>& input, unsigned capacity)
    {
        const std::span<const T> values = input.slotValues();
        if (capacity > 0 && values.size() >= capacity)
        {
            base_ = values.data();
            stride_ = 1;
        }
        else if (const T* uniform = input.uniformValue())
        {
            base_ = uniform;
        }
    }

    explicit operator bool() const { return base_ != nullptr; }
    const T& operator[](int slot) const { return base_[std::size_t(slot) * stride_]; }

private:
    const T* base_ = nullptr;
    std::size_t stride_ = 0; // 0 for one value for all
};
