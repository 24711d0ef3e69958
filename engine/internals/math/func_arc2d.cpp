#include "engine/internals/math/func_arc2d.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Math
{
FuncArc2d FuncArc2d::between(const Vector2& center, const Vector2& from, const Vector2& to)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // Normalised exactly: the fast square root leaves a point beside the
    // centre degrees off. A point on the centre stays zero (a quarter turn).
    // Rounding must never take x outside -1..1, where acos is NaN.
    const auto angleOf = [](const Vector2& d) {
        const float length = d.length();
        const float x = length > 0.0f ? d.x / length : 0.0f;
        const float angle = std::acos(std::clamp(x, -1.0f, 1.0f));
        return d.y < 0.0f ? -angle : angle;
    };
    const Vector2 d1 = from - center;
    const Vector2 d2 = to - center;
    const float r1 = d1.length();
    const float r2 = d2.length();
    // Built all the same: the ends then miss the points by half the difference.
    ORB_CHECK_AS(std::fabs(r1 - r2) < 3.0f, "fabsf(r1 - r2) < 3.0f");
    float ang1 = angleOf(d1);
    ORB_CHECK_AS((ang1 >= -pi) && (ang1 <= pi), "(ang1 >= -PI) && (ang1 <= PI)");
    float ang2 = angleOf(d2);
    ORB_CHECK_AS((ang2 >= -pi) && (ang2 <= pi), "(ang2 >= -PI) && (ang2 <= PI)");
    // Exactly half a turn apart, the angles stay as they are.
    if (std::fabs(ang2 - ang1) > pi)
    {
        if (ang2 > ang1)
            ang2 -= 2.0f * pi;
        else
            ang1 -= 2.0f * pi;
    }
    return FuncArc2d(center, (r1 + r2) * 0.5f, ang1, ang2);
}
}
