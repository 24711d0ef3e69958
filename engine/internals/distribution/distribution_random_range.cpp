/*
 * Blends the two ends with a single unit draw, which the scalar versions widen before the
 * arithmetic.
 */
#include "engine/internals/distribution/distribution_random_range.h"

#include "engine/internals/math/random15.h"

template <>
float DistributionRandomRange<float>::generate()
{
    const double t = Random15::unit();
    return float((1.0 - t) * from_ + t * to_);
}

template <>
unsigned int DistributionRandomRange<unsigned int>::generate()
{
    // A float keeps 24 significant bits, so blending in float could round large 32-bit bounds
    // before the truncation.
    const long double t = Random15::unit();
    return static_cast<unsigned int>((1.0L - t) * from_ + t * to_);
}

template <>
Vector3 DistributionRandomRange<Vector3>::generate()
{
    const float t = Random15::unit();
    return from_ * (1.0f - t) + to_ * t;
}
