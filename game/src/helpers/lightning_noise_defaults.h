#pragma once

#include "engine/internals/particle/noise_function.h"

namespace Helpers
{
// A bolt's shape until a scene file says otherwise: start, amplitude,
// damping, min, max.
inline constexpr NoiseFunction::Settings DefaultLightningNoise{0.0f, 0.1f, 0.9f, -0.1f, 0.1f};
}
