#pragma once

#include "engine/internals/math/func.h"

namespace Math
{
// The straight line from a to b.
template <class V>
class FuncLerp : public Func<float, V>
{
public:
    FuncLerp(const V& a, const V& b) : a_(a), b_(b) {}

    V operator()(float t) const override { return a_ + (b_ - a_) * t; }

private:
    V a_;
    V b_;
};
}
