/*
 * Picks a component by index; an index above 2 is reported, then reads z.
 */
#include "engine/internals/math/vector3.h"

#include "engine/internals/logger/logger.h"

float& Vector3::operator[](unsigned i)
{
    ORB_CHECK(i < 3);
    return i == 0 ? x : i == 1 ? y : z;
}

float Vector3::operator[](unsigned i) const
{
    ORB_CHECK(i < 3);
    return i == 0 ? x : i == 1 ? y : z;
}
