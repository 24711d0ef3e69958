/*
 * Turns two points about a centre into a curve from t = 0 to t = 1. Each point is reduced to a
 * radius and an angle, the angles are shifted to take the shorter way round, and the curve blends
 * them linearly at one fixed radius.
 */
#include "spec/minigames/09_safe_cracking/fsm/fsm_pz09_leg_arc.h"

#include "logger/logger.h"

#include <algorithm>
#include <cmath>

namespace FsmStates::LocationStates::Puzzles::SafeCracking
{
namespace
{
// TEMPORARY: see the header.
class LegArc : public Math::Func<float, Vector2>
{
public:
    LegArc(const Vector2& center, float radius, float angleFrom, float angleTo)
        : center_(center), radius_(radius), angleFrom_(angleFrom), angleTo_(angleTo)
    {
    }

    Vector2 operator()(float t) const override
    {
        const float angle = (1.0f - t) * angleFrom_ + t * angleTo_;
        return {center_.x + radius_ * std::cos(angle), center_.y + radius_ * std::sin(angle)};
    }

private:
    Vector2 center_;
    float radius_;
    float angleFrom_;
    float angleTo_;
};

float angleOf(const Vector2& offset, float length)
{
    // Rounding can push the ratio just past 1, where acos gives NaN; a zero offset counts as angle
    // 0.
    const float x = length > 0.0f ? std::clamp(offset.x / length, -1.0f, 1.0f) : 1.0f;
    const float angle = std::acos(x);
    return offset.y < 0.0f ? -angle : angle;
}
}

std::shared_ptr<Math::Func<float, Vector2>> legArc(const Vector2& center, const Vector2& from, const Vector2& to)
{
    const Vector2 d1 = from - center;
    const Vector2 d2 = to - center;
    const float r1 = std::hypot(d1.x, d1.y);
    const float r2 = std::hypot(d2.x, d2.y);
    ORB_CHECK_AS(std::fabs(r1 - r2) < 3.0f, "fabsf(r1 - r2) < 3.0f");
    float ang1 = angleOf(d1, r1);
    float ang2 = angleOf(d2, r2);
    constexpr float halfTurn = 3.1415927f;
    // From 170 to -170 degrees the gap is 340, so 170 becomes -190 and the arc spans 20.
    if (std::fabs(ang2 - ang1) > halfTurn)
        (ang2 > ang1 ? ang2 : ang1) -= 2.0f * halfTurn;
    return std::make_shared<LegArc>(center, (r1 + r2) * 0.5f, ang1, ang2);
}
}
