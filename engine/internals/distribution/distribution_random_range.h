#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/math/vector3.h"

// (1 - t) * from + t * to for one unit draw t; from may exceed to. A vector
// range uses one t for all components, so its values lie on the segment.
template <class T>
class DistributionRandomRange : public Distribution<T>
{
public:
    DistributionRandomRange(const T& from, const T& to) : from_(from), to_(to) {}

    T generate() override;

    const T& from() const { return from_; }
    const T& to() const { return to_; }

private:
    T from_;
    T to_;
};

template <>
float DistributionRandomRange<float>::generate();
// Truncated toward zero, so to itself comes only from the top draw.
template <>
unsigned int DistributionRandomRange<unsigned int>::generate();
template <>
Vector3 DistributionRandomRange<Vector3>::generate();
