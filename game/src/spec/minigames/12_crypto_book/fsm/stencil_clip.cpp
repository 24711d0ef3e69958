/*
 * Turns the geometry of a held stencil into whole-pixel limits for the cursor, and its position
 * into one integer for the hint. Both conversions pass their floats through truncated(), so
 * extreme or not-a-number coordinates still give a defined int. The functions keep no state, so
 * they can be tested without a running game.
 */
#include "game/src/spec/minigames/12_crypto_book/fsm/stencil_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FsmStates::LocationStates::Puzzles::CryptoBook
{
namespace
{
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
}

int truncated(float value)
{
    // Tested first because std::clamp hands NaN back, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    constexpr float low = float(std::numeric_limits<int>::min());
    // The largest float below 2^31.
    constexpr float high = 2147483520.0f;
    return int(std::clamp(value, low, high));
}

Rect stencilClipRect(const std::optional<StencilShape>& stencil, const Vector2& grabOffset, int exitTop)
{
    Rect rect(0, 0, screenWidth, exitTop);
    if (!stencil)
        return rect;
    const Vector2& pivot = stencil->pivot;
    rect.left_ = std::max(truncated(pivot.x + grabOffset.x), 0);
    rect.top_ = std::max(truncated(pivot.y + grabOffset.y), 0);
    // In 64 bits: an edge taken off a far limit must not wrap.
    const auto below = [](int limit, int taken, int most) {
        return int(std::clamp<long long>(static_cast<long long>(limit) - taken, std::numeric_limits<int>::min(), most));
    };
    // A 200 wide stencil with its pivot at 100, held at the pivot, takes 200 - 100 - 0 = 100 off
    // 1024 and leaves 924. A grab beyond the right edge makes the amount negative, and the cap
    // then holds the edge at 1024.
    rect.right_ = below(screenWidth, truncated(stencil->width - pivot.x - grabOffset.x), screenWidth);
    rect.bottom_ = below(exitTop, truncated(stencil->height - pivot.y - grabOffset.y), screenHeight);
    return rect;
}

std::int32_t packedHintValue(const Vector2& position)
{
    // Wraps as the 32 bits do, whatever the coordinates.
    const std::uint32_t x = std::uint32_t(truncated(position.x));
    const std::uint32_t y = std::uint32_t(truncated(position.y));
    return std::int32_t(y * 65536u + x);
}
}
