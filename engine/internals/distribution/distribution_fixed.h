#pragma once

#include "engine/internals/distribution/distribution.h"

// Always the same value; a default-built one holds T's zero (the identity for
// a quaternion).
template <class T>
class DistributionFixed : public Distribution<T>
{
public:
    DistributionFixed() = default;
    explicit DistributionFixed(const T& value) : value_(value) {}

    T generate() final { return value_; }
    const T* fixedValue() const final { return &value_; }

    const T& value() const { return value_; }

private:
    T value_{};
};
