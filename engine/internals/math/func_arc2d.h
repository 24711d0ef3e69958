#pragma once

#include "engine/internals/math/func.h"
#include "engine/internals/math/vector2.h"

#include <cmath>

namespace Math
{
// An arc of a circle about center_, from angleFrom_ at t = 0 to angleTo_ at
// t = 1 (radians; with y growing downward a growing angle turns clockwise).
// t is not clamped: beyond 0..1 it runs on along the circle.
class FuncArc2d : public Func<float, Vector2>
{
public:
    FuncArc2d(const Vector2& center, float radius, float angleFrom, float angleTo)
        : center_(center), radius_(radius), angleFrom_(angleFrom), angleTo_(angleTo)
    {
    }

    // The shorter way about center from the angle of from to that of to, at
    // most half a turn (exactly half a turn keeps both angles), on the mean
    // of their two distances from it.
    static FuncArc2d between(const Vector2& center, const Vector2& from, const Vector2& to);

    // Each step rounded to float on its own, so that every build lands on the
    // same points.
    Vector2 operator()(float t) const override
    {
        const float fromPart = (1.0f - t) * angleFrom_;
        const float toPart = t * angleTo_;
        const float angle = fromPart + toPart;
        const float dx = radius_ * std::cos(angle);
        const float dy = radius_ * std::sin(angle);
        return {center_.x + dx, center_.y + dy};
    }

    const Vector2& getCenter() const { return center_; }
    float getRadius() const { return radius_; }
    float getAngleFrom() const { return angleFrom_; }
    float getAngleTo() const { return angleTo_; }

private:
    Vector2 center_;
    float radius_;
    float angleFrom_;
    float angleTo_;
};
}
