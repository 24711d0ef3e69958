#pragma once

#include "engine/internals/distribution/distribution.h"
#include "engine/internals/math/vector3.h"

// A point of the cube from -1 to 1 (drawn z, y, x; deliberately not
// normalised, authored effects rely on the cube's spread) scaled by one draw
// of the length distribution.
class DistributionRandomVector3 : public Distribution<Vector3>
{
public:
    explicit DistributionRandomVector3(DistributionPtr<float> length) : length_(std::move(length)) {}

    Vector3 generate() override;

    const DistributionPtr<float>& length() const { return length_; }

private:
    DistributionPtr<float> length_;
};
