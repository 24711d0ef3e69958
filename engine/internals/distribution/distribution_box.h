#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/math/vector3.h"

// A point of the axis-aligned box between two corners, one draw per
// component, drawn z first, then y, then x.
class DistributionBox : public Distribution<Vector3>
{
public:
    DistributionBox(const Vector3& from, const Vector3& to) : from_(from), to_(to) {}

    Vector3 generate() override;

    const Vector3& from() const { return from_; }
    const Vector3& to() const { return to_; }

private:
    Vector3 from_;
    Vector3 to_;
};
