#pragma once

#include "engine/internals/math/func.h"

namespace Math
{
// The uniform Catmull-Rom segment from p1 (t = 0) to p2 (t = 1), its
// tangents set by the outer points p0 and p3.
template <class V>
class FuncCatmullRom : public Func<float, V>
{
public:
    FuncCatmullRom(const V& p0, const V& p1, const V& p2, const V& p3) : p0_(p0), p1_(p1), p2_(p2), p3_(p3) {}

    V operator()(float t) const override
    {
        const float t2 = t * t;
        const float t3 = t2 * t;
        return (p1_ * 2.0f + (p2_ - p0_) * t + (p0_ * 2.0f - p1_ * 5.0f + p2_ * 4.0f - p3_) * t2 +
                (p1_ * 3.0f - p0_ - p2_ * 3.0f + p3_) * t3) *
               0.5f;
    }

private:
    V p0_;
    V p1_;
    V p2_;
    V p3_;
};
}
