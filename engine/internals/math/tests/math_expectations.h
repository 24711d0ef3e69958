/*
 * Compares vectors, quaternions and matrices component by component within an absolute tolerance.
 * The expectations are non-fatal, so one run reports each component that is off.
 */
#pragma once

#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

#include <gtest/gtest.h>

#include <numbers>

inline constexpr float quarterTurn = std::numbers::pi_v<float> / 2.0f;

// Component-wise closeness, with the failing component named by gtest.
inline void expectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectNear(const Quaternion& actual, const Quaternion& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// q and -q are the same rotation.
inline void expectSameRotation(const Quaternion& actual, const Quaternion& expected, float tolerance)
{
    // A negative dot product means the two quaternions have opposite signs for nearby rotations.
    // (0, 0, 0, 1) against (0, 0, 0, -1) gives -1, and flipping the expected one makes them equal.
    const float sign = Math::dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    expectNear(actual, Quaternion(sign * expected.x, sign * expected.y, sign * expected.z, sign * expected.w),
               tolerance);
}

inline void expectNear(const Matrix44& actual, const Matrix44& expected, float tolerance)
{
    // gtest prints the expression with i and j unexpanded, so the message has to supply the
    // indices.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "row " << i << ", column " << j;
}
