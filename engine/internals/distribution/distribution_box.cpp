/*
 * Blends each component with its own unit draw.
 */
#include "engine/internals/distribution/distribution_box.h"

#include "engine/internals/math/random15.h"

namespace
{
float between(float from, float to)
{
    const float t = Random15::unit();
    return (1.0f - t) * from + t * to;
}
}

Vector3 DistributionBox::generate()
{
    Vector3 result;
    // Statement order decides which draw each component gets; reordering changes the points a
    // given random sequence yields.
    result.z = between(from_.z, to_.z);
    result.y = between(from_.y, to_.y);
    result.x = between(from_.x, to_.x);
    return result;
}
