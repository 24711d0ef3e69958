/*
 * Scales a random cube point by a length drawn last.
 */
#include "engine/internals/distribution/distribution_random_vector3.h"

#include "engine/internals/math/random15.h"

namespace
{
float signedUnit()
{
    // Maps 0 to -1, 0.5 to 0 and 1 to 1.
    return Random15::unit() * 2.0f - 1.0f;
}
}

Vector3 DistributionRandomVector3::generate()
{
    Vector3 direction;
    direction.z = signedUnit();
    direction.y = signedUnit();
    direction.x = signedUnit();
    return direction * length_->generate();
}
