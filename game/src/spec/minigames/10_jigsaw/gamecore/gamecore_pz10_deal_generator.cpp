#include "game/src/spec/minigames/10_jigsaw/gamecore/gamecore_pz10_deal_generator.h"

#include "engine/internals/math/random15.h"

#include <cstring>

namespace Gamecore::Puzzles::Jigsaw
{
float DealGenerator::next()
{
    // A zero state would stay zero and put every piece in one corner.
    if (!state_)
        state_ = static_cast<std::uint32_t>(Random15::next()) | 1u;
    *state_ *= 16807u;
    // The top bits as the mantissa of a float in [2, 4).
    const std::uint32_t bits = (*state_ >> 9) | 0x40000000u;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
}
}
