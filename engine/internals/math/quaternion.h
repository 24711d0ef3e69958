#pragma once

#include "engine/internals/math/vector3.h"

// A rotation (x, y, z, w), scalar part last; unit length is expected and no
// operation normalises its result. Angles are radians.
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr bool operator==(const Quaternion&) const = default;

    // Rotates by a first and then by b (b * a in Hamilton's notation).
    static Quaternion multiply(const Quaternion& a, const Quaternion& b);

    Vector3 rotate(const Vector3& v) const;
    void rotateInto(const Vector3& v, Vector3& out) const;

    // Puts a turn about the X axis in front of this rotation.
    void rotateAroundX(float angle);

    static Quaternion fromRotationZ(float angle);
    // The axis must be of unit length.
    static Quaternion fromAxisAngle(const Vector3& axis, float angle);

    // X is applied first, then Y, then Z.
    static Quaternion fromEuler(float ax, float ay, float az);
    static void toEuler(const Quaternion& q, float& ax, float& ay, float& az);

    // Along the shorter arc; t = 0 gives q0. The result is not normalised.
    static Quaternion slerp(const Quaternion& q0, const Quaternion& q1, float t);

    // The shortest rotation turning direction from into direction to.
    static Quaternion fromTwoVectors(Vector3 from, Vector3 to);

    // The rotation whose local Z axis points from a towards b.
    static Quaternion fromDirection(const Vector3& a, const Vector3& b);
};

namespace Math
{
constexpr float dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
}
