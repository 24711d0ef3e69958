#pragma once

#include "engine/internals/math/vector2.h"

#include "engine/internals/callback/callback.h"

#include <cstdint>

// What a hint effect flies to, when that is more than a point on the screen.
// Every notice carries the id the asker gave the flight; each is empty by
// default, so a target overrides only what it acts on. A target destroyed
// while its effect flies unlinks itself and hears nothing more.
class HintVfxCallback : public Callback<HintVfxCallback>
{
public:
    ~HintVfxCallback() override = default;

    // The effect has reached the end of its flight.
    virtual void onHintVfxFlyFinished(std::int32_t /*hintId*/) {}
    // Every frame after the arrival while the effect lingers at position.
    virtual void onHintVfxLinger(std::int32_t /*hintId*/, const Vector2& /*position*/) {}
    // The effect is about to be destroyed.
    virtual void onBeforeDeleteHintVfx(std::int32_t /*hintId*/) {}
};
