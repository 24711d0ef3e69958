/*
 * Does the arithmetic of a drum's position without keeping any state: roll moves and wraps it,
 * digitOf rounds it to what is shown, and settle eases it to a whole number.
 */
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_drum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gamecore::Puzzles::CombinationLock::Drum
{
float roll(float number, float delta)
{
    // fmod keeps the sign: 0.5 - 1 stays -0.5 and becomes 9.5 below, while an exact 0 becomes 10.
    const float rolled = std::fmod(number + delta, 10.0f);
    return rolled <= 0.0f ? 10.0f + rolled : rolled;
}

std::uint32_t digitOf(float number)
{
    // 9.5 and above round to 10, which the drum shows as 0.
    return std::uint32_t(std::floor(number + 0.5f)) % 10;
}

float settle(float number, float dt)
{
    float fraction = std::fmod(number, 1.0f);
    if (!(fraction > std::numeric_limits<float>::min()))
        return number;
    if (fraction < 0.5f)
        fraction = std::max(fraction - dt, 0.0f);
    else
    {
        fraction += dt;
        // Exactly 1 does not wrap: 9.75 + 0.25 gives 10, but 9.75 + 0.5 gives 0. Both show the
        // digit 0.
        if (fraction > 1.0f)
        {
            fraction = 0.0f;
            number = std::fmod(std::floor(number) + 1.0f, 10.0f);
        }
    }
    return std::floor(number) + fraction;
}
}
