#include "engine/internals/math/scalar_functions.h"

#include "engine/internals/logger/logger.h"

#include <cmath>

namespace Math
{
float periodicMod(float x, float y)
{
    ORB_CHECK(y > 0.0f);
    if (!(y > 0.0f))
        return x;

    // fmod is exact and takes the sign of x; one addition moves a negative
    // remainder into range. When x is a tiny negative, r + y rounds to y,
    // which is the same point of the period as 0.
    float r = std::fmod(x, y);
    if (r < 0.0f)
        r += y;
    return r < y ? r : 0.0f;
}

int solveQuadratic(float a, float b, float c, std::array<float, 2>& roots)
{
    if (std::fabs(a) <= 0.00001f)
    {
        roots[0] = -c / b;
        return 1;
    }
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f)
        return 0;
    if (d == 0.0f)
    {
        roots[0] = -b / (2.0f * a);
        return 1;
    }
    const float root = std::sqrt(d);
    roots[0] = (root - b) / (2.0f * a);
    roots[1] = (-b - root) / (2.0f * a);
    return 2;
}
}
