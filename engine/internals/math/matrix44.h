#pragma once

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

// A 4 by 4 transform, row-major: m[i][j] is row i, column j. Row vectors are
// multiplied on the left (v' = v * M): rows 0 to 2 are the basis axes and
// row 3 the translation.
struct Matrix44
{
    float m[4][4] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

    // The identity.
    constexpr Matrix44() = default;
    // Row 0 first.
    constexpr Matrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }

    constexpr bool operator==(const Matrix44&) const = default;

    // Both indices are checked; out-of-range ones are clamped to 3.
    float& operator()(unsigned i, unsigned j);
    float operator()(unsigned i, unsigned j) const;

    // The product a * b: with row vectors it applies a first.
    static Matrix44 multiply(const Matrix44& a, const Matrix44& b);

    // As a point, without projection (column 3 is not read).
    Vector3 transformPoint(const Vector3& v) const;

    // v * fromQuaternion(q) equals q.rotate(v).
    static Matrix44 fromQuaternion(const Quaternion& q);
    Quaternion toQuaternion() const;

    Matrix44 transpose() const;
    // By cofactors; a singular matrix gives itself back unchanged.
    Matrix44 inverse() const;

    // Rotations whose row 2 (the local Z axis) is the normalised a - b.
    static Matrix44 fromDirection(const Vector3& a, const Vector3& b);
    static Matrix44 fromDirectionUp(const Vector3& a, const Vector3& b, const Vector3& up);

    // Left-handed, depth 0 at near and 1 at far; horizontal field of view,
    // aspect = width / height.
    static Matrix44 perspective(float fieldOfView, float aspect, float nearPlane, float farPlane);
    // Left-handed, centred on the axis, depth 0 at near and 1 at far.
    static Matrix44 orthographic(float width, float height, float nearPlane, float farPlane);
};
