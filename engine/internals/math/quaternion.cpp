#include "engine/internals/math/quaternion.h"

#include "engine/internals/math/matrix44.h"

#include <algorithm>
#include <cmath>

namespace
{
// A polynomial arc cosine; up to about 0.08 rad off near 0.985, exact enough
// for interpolation weights and exact at the ends of a slerp.
float acosApprox(float c)
{
    const float c2 = c * c;
    return 1.5707964f - c * (((2.838933f * c2 - 3.853735f) * c2 + 1.693204f) * c2 + 0.8923990f);
}

bool isUnitLengthSquared(float lengthSquared)
{
    constexpr float tolerance = 1.0f / 8388608.0f; // 2^-23
    return lengthSquared >= 1.0f - tolerance && lengthSquared <= 1.0f + tolerance;
}
}

Quaternion Quaternion::multiply(const Quaternion& a, const Quaternion& b)
{
    return {a.x * b.w + a.w * b.x + a.z * b.y - a.y * b.z, a.y * b.w + a.w * b.y + a.x * b.z - a.z * b.x,
            a.z * b.w + a.w * b.z + a.y * b.x - a.x * b.y, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 Quaternion::rotate(const Vector3& v) const
{
    Vector3 out;
    rotateInto(v, out);
    return out;
}

void Quaternion::rotateInto(const Vector3& v, Vector3& out) const
{
    // The vector part of q (v, 0) conj(q), written out.
    const Vector3 u{x, y, z};
    out = v * (w * w - Math::dot(u, u)) + u * (2.0f * Math::dot(u, v)) + Math::cross(u, v) * (2.0f * w);
}

void Quaternion::rotateAroundX(float angle)
{
    const float s = std::sin(angle * 0.5f);
    const float c = std::cos(angle * 0.5f);
    *this = {s * w + c * x, c * y + s * z, c * z - s * y, c * w - s * x};
}

Quaternion Quaternion::fromRotationZ(float angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

Quaternion Quaternion::fromAxisAngle(const Vector3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

Quaternion Quaternion::fromEuler(float ax, float ay, float az)
{
    const float cx = std::cos(ax * 0.5f);
    const float sx = std::sin(ax * 0.5f);
    const float cy = std::cos(ay * 0.5f);
    const float sy = std::sin(ay * 0.5f);
    const float cz = std::cos(az * 0.5f);
    const float sz = std::sin(az * 0.5f);
    return {cz * cy * sx - sz * cx * sy, cz * cx * sy + sz * cy * sx, sz * cy * cx - cz * sx * sy,
            cz * cy * cx + sz * sx * sy};
}

void Quaternion::toEuler(const Quaternion& q, float& ax, float& ay, float& az)
{
    const float xx = q.x * q.x;
    const float yy = q.y * q.y;
    const float zz = q.z * q.z;
    const float ww = q.w * q.w;
    ax = std::atan2(2.0f * (q.y * q.z + q.x * q.w), ww - xx - yy + zz);
    // Rounding near a quarter turn about Y can push the sine past 1, where
    // asin has no answer.
    ay = std::asin(std::clamp(-2.0f * (q.x * q.z - q.y * q.w), -1.0f, 1.0f));
    az = std::atan2(2.0f * (q.w * q.z + q.x * q.y), ww + xx - yy - zz);
}

Quaternion Quaternion::slerp(const Quaternion& q0, const Quaternion& q1, float t)
{
    float c = Math::dot(q0, q1);
    float sign = 1.0f;
    if (c < 0.0f)
    {
        c = -c;
        sign = -1.0f;
    }

    float w0 = 1.0f - t;
    float w1 = t;
    if (1.0f - c > 0.00001f)
    {
        const float theta = acosApprox(c);
        const float reciprocalSin = 1.0f / std::sin(theta);
        w0 = std::sin(theta - t * theta) * reciprocalSin;
        w1 = std::sin(t * theta) * reciprocalSin;
    }
    w1 *= sign;
    return {w0 * q0.x + w1 * q1.x, w0 * q0.y + w1 * q1.y, w0 * q0.z + w1 * q1.z, w0 * q0.w + w1 * q1.w};
}

Quaternion Quaternion::fromTwoVectors(Vector3 from, Vector3 to)
{
    const float fromLengthSquared = from.lengthSquared();
    float fromLength = 1.0f;
    if (!isUnitLengthSquared(fromLengthSquared))
    {
        fromLength = std::sqrt(fromLengthSquared);
        from /= fromLength;
    }
    const float toLengthSquared = to.lengthSquared();
    if (!isUnitLengthSquared(toLengthSquared))
    {
        // Equal lengths share one square root.
        const bool sameLength = std::fabs(toLengthSquared - fromLengthSquared) <= 1e-7f;
        to /= sameLength ? fromLength : std::sqrt(toLengthSquared);
    }

    const float d = Math::dot(from, to) + 1.0f;
    const Vector3 perpendicular = Math::cross(from, to);
    // For unit directions d² + |from × to|² = 2d. Directions that are exactly
    // opposite can leave d a rounding step above the threshold with a zero
    // cross product, which would give a quaternion of almost no length.
    const bool opposite = d < 1e-7f || d * d + Math::dot(perpendicular, perpendicular) < d;
    if (!opposite)
    {
        const float h = std::sqrt(d * 0.5f);
        const Vector3 axis = perpendicular / (2.0f * h);
        return {axis.x, axis.y, axis.z, h};
    }

    // Opposite directions: a half turn about any axis perpendicular to from.
    Vector3 axis;
    if (std::fabs(from.x) < 0.6f)
        axis = Vector3(0.0f, from.z, -from.y) / std::sqrt(1.0f - from.x * from.x);
    else if (std::fabs(from.y) < 0.6f)
        axis = Vector3(-from.z, 0.0f, from.x) / std::sqrt(1.0f - from.y * from.y);
    else
        axis = Vector3(from.y, -from.x, 0.0f) / std::sqrt(1.0f - from.z * from.z);
    return {axis.x, axis.y, axis.z, 0.0f};
}

Quaternion Quaternion::fromDirection(const Vector3& a, const Vector3& b)
{
    return Matrix44::fromDirection(b, a).toQuaternion();
}
