#pragma once

#include <array>

namespace Math
{
// x modulo a period y > 0, always in [0, y). A period that is not positive is
// a failed check and gives x back.
float periodicMod(float x, float y);

// Real roots of a·s² + b·s + c = 0; returns their count (0, 1 or 2). With
// |a| ≤ 0.00001 the equation is taken as linear, root −c/b. Two roots come as
// (√d − b)/2a, then (−b − √d)/2a.
int solveQuadratic(float a, float b, float c, std::array<float, 2>& roots);
}
