/*
 * Combines, inverts and builds row-vector transforms and converts rotations to and from
 * quaternions. Rotations from a direction end in fromDirectionUp, for which fromDirection first
 * picks an up axis. Results are returned by value and operands stay unchanged; only the non-const
 * element access hands out a reference to write through.
 */
#include "engine/internals/math/matrix44.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cmath>

float& Matrix44::operator()(unsigned i, unsigned j)
{
    ORB_CHECK(i < 4 && j < 4);
    // A failed check logs and carries on, so the clamp is what keeps the access inside the array:
    // (5, 1) reaches m[3][1]. A negative index arrives as a huge unsigned value and also becomes
    // 3.
    return m[std::min(i, 3u)][std::min(j, 3u)];
}

float Matrix44::operator()(unsigned i, unsigned j) const
{
    ORB_CHECK(i < 4 && j < 4);
    return m[std::min(i, 3u)][std::min(j, 3u)];
}

Matrix44 Matrix44::multiply(const Matrix44& a, const Matrix44& b)
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Vector3 Matrix44::transformPoint(const Vector3& v) const
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]};
}

// Holds for unit quaternions only. A quarter turn about Z, with z = w = 0.7071, gives row 0 = (0,
// 1, 0) and row 1 = (-1, 0, 0): X turns to Y.
Matrix44 Matrix44::fromQuaternion(const Quaternion& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    return {1.0f - 2.0f * y * y - 2.0f * z * z,
            2.0f * (x * y + z * w),
            2.0f * (x * z - y * w),
            0.0f,
            2.0f * (x * y - z * w),
            1.0f - 2.0f * z * z - 2.0f * x * x,
            2.0f * (x * w + y * z),
            0.0f,
            2.0f * (x * z + y * w),
            2.0f * (y * z - x * w),
            1.0f - 2.0f * x * x - 2.0f * y * y,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            1.0f};
}

Quaternion Matrix44::toQuaternion() const
{
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4w² - 1, so this branch means w is at least 0.5 and the division
    // by it is harmless to precision. m[1][2] - m[2][1] is 4xw, which f turns into x.
    if (trace >= 0.0f)
    {
        const float w = std::sqrt(trace + 1.0f) * 0.5f;
        const float f = 0.25f / w;
        return {(m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f, w};
    }

    // Start from the largest diagonal element, for precision.
    int i = 0;
    if (m[0][0] > m[1][1])
        i = m[0][0] < m[2][2] ? 2 : 0;
    else
        i = m[2][2] < m[1][1] ? 1 : 2;
    // j and k follow i cyclically (i = 1 gives 2 and 0), so one set of formulas serves all three
    // cases.
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;

    float v[3];
    // The root's argument is 4v[i]². A negative trace leaves the largest component above 0.5, so
    // the next division is well away from zero. A half turn about X has the diagonal (1, -1, -1)
    // and gives v[0] = 1.
    v[i] = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f) * 0.5f;
    const float f = 0.25f / v[i];
    v[j] = (m[i][j] + m[j][i]) * f;
    v[k] = (m[i][k] + m[k][i]) * f;
    return {v[0], v[1], v[2], (m[j][k] - m[k][j]) * f};
}

Matrix44 Matrix44::transpose() const
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    return r;
}

Matrix44 Matrix44::inverse() const
{
    const auto& a = m;

    // 2 by 2 minors of rows 2 and 3, and of rows 0 and 1, by column pairs.
    const float s01 = a[2][0] * a[3][1] - a[2][1] * a[3][0];
    const float s02 = a[2][0] * a[3][2] - a[2][2] * a[3][0];
    const float s03 = a[2][0] * a[3][3] - a[2][3] * a[3][0];
    const float s12 = a[2][1] * a[3][2] - a[2][2] * a[3][1];
    const float s13 = a[2][1] * a[3][3] - a[2][3] * a[3][1];
    const float s23 = a[2][2] * a[3][3] - a[2][3] * a[3][2];

    const float t01 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const float t02 = a[0][0] * a[1][2] - a[0][2] * a[1][0];
    const float t03 = a[0][0] * a[1][3] - a[0][3] * a[1][0];
    const float t12 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    const float t13 = a[0][1] * a[1][3] - a[0][3] * a[1][1];
    const float t23 = a[0][2] * a[1][3] - a[0][3] * a[1][2];

    // Cofactors c[i][j] of element (i, j).
    float c[4][4];
    c[0][0] = a[1][1] * s23 - a[1][2] * s13 + a[1][3] * s12;
    c[0][1] = -(a[1][0] * s23 - a[1][2] * s03 + a[1][3] * s02);
    c[0][2] = a[1][0] * s13 - a[1][1] * s03 + a[1][3] * s01;
    c[0][3] = -(a[1][0] * s12 - a[1][1] * s02 + a[1][2] * s01);

    // Expansion along row 0 needs only the four cofactors so far, so a singular matrix leaves
    // before the other twelve are computed.
    const float determinant = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2] + a[0][3] * c[0][3];
    // Only an exact zero counts as singular; a tiny determinant is still divided by.
    if (determinant == 0.0f)
        return *this;

    c[1][0] = -(a[0][1] * s23 - a[0][2] * s13 + a[0][3] * s12);
    c[1][1] = a[0][0] * s23 - a[0][2] * s03 + a[0][3] * s02;
    c[1][2] = -(a[0][0] * s13 - a[0][1] * s03 + a[0][3] * s01);
    c[1][3] = a[0][0] * s12 - a[0][1] * s02 + a[0][2] * s01;

    // Rows 2 and 3 use the t minors, as their cofactors keep rows 0 and 1.
    c[2][0] = a[3][1] * t23 - a[3][2] * t13 + a[3][3] * t12;
    c[2][1] = -(a[3][0] * t23 - a[3][2] * t03 + a[3][3] * t02);
    c[2][2] = a[3][0] * t13 - a[3][1] * t03 + a[3][3] * t01;
    c[2][3] = -(a[3][0] * t12 - a[3][1] * t02 + a[3][2] * t01);

    c[3][0] = -(a[2][1] * t23 - a[2][2] * t13 + a[2][3] * t12);
    c[3][1] = a[2][0] * t23 - a[2][2] * t03 + a[2][3] * t02;
    c[3][2] = -(a[2][0] * t13 - a[2][1] * t03 + a[2][3] * t01);
    c[3][3] = a[2][0] * t12 - a[2][1] * t02 + a[2][2] * t01;

    const float reciprocal = 1.0f / determinant;
    Matrix44 r;
    // The indices are swapped because the inverse is the transposed cofactor matrix over the
    // determinant.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = c[j][i] * reciprocal;
    return r;
}

// a and b must differ and up must not be parallel to a - b, or the cross product has no direction.
// With a - b along +Z and up = +Y, p is (-1, 0, 0); negated it becomes row 0, and the result is
// the identity.
Matrix44 Matrix44::fromDirectionUp(const Vector3& a, const Vector3& b, const Vector3& up)
{
    Vector3 z = a - b;
    z.normalizeFast();
    Vector3 p = Math::cross(z, up);
    p.normalizeFast();
    // Needs no normalising, since p and z are perpendicular and already normalised.
    const Vector3 y = Math::cross(p, z);
    return {-p.x, -p.y, -p.z, 0.0f, y.x, y.y, y.z, 0.0f, z.x, z.y, z.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

Matrix44 Matrix44::fromDirection(const Vector3& a, const Vector3& b)
{
    // The up reference is the world axis least aligned with the direction.
    const Vector3 d = a - b;
    const float dx = std::fabs(d.x);
    const float dy = std::fabs(d.y);
    const float dz = std::fabs(d.z);
    Vector3 up;
    // A direction along Z, (0, 0, 5), takes the last branch and gets Y; ties such as (1, 1, 1) get
    // Z.
    if (dy > dx)
        up = dz < dx ? Math::axisZ : Math::axisX;
    else
        up = dz <= dy ? Math::axisZ : Math::axisY;
    return fromDirectionUp(a, b, up);
}

// Column 3 copies z into w for the later division. With near 1 and far 101 the depth terms are
// 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. The two planes must differ.
Matrix44 Matrix44::perspective(float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    const float tangent = std::tan(fieldOfView * 0.5f);
    const float depth = farPlane - nearPlane;
    return {1.0f / tangent,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            aspect / tangent,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            farPlane / depth,
            1.0f,
            0.0f,
            0.0f,
            -nearPlane * farPlane / depth,
            0.0f};
}

// w stays 1, so distance does not shrink anything. With a width of 800, x = 400 lands on 1.
Matrix44 Matrix44::orthographic(float width, float height, float nearPlane, float farPlane)
{
    const float depth = farPlane - nearPlane;
    return {2.0f / width, 0.0f,         0.0f, 0.0f, 0.0f, 2.0f / height,      0.0f, 0.0f, 0.0f,
            0.0f,         1.0f / depth, 0.0f, 0.0f, 0.0f, -nearPlane / depth, 1.0f};
}
