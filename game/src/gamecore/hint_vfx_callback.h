#pragma once

#include "math/vector2.h"

#include <cstdint>

// What a hint effect flies to, when that is more than a point on the screen.
// The effect tells it by the user data it was started with.
class HintVfxCallback
{
public:
    virtual ~HintVfxCallback() = default;

    // The effect has reached its target.
    virtual void onHintVfxFlyFinished(std::int32_t /*userData*/) {}
    // Each frame after the arrival, where the effect is.
    virtual void onHintVfxPosition(std::int32_t /*userData*/, const Vector2& /*position*/) {}
    // The effect is about to be deleted.
    virtual void onBeforeDeleteHintVfx(std::int32_t /*userData*/) {}
};
