#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
struct BlinkSettings
{
    float speed = 1.0f;
    float delayMin = 1.0f;
    float delayMax = 1.0f;
    float minAlpha = 0.0f;
};

// A date digit's blink: it waits a drawn pause at full opacity, fades down
// to the least opacity and back up, then draws the next pause.
class DigitBlink
{
public:
    // A value in [-1, 1); the engine's shared generator unless a test scripts it.
    using Draw = float (*)();

    DigitBlink(const BlinkSettings& settings, Draw draw);

    // One frame; the digit's opacity.
    float update(float dt, const BlinkSettings& settings);

    float getTimer() const { return timer_; }
    float getAlpha() const { return alpha_.current_.x; }

private:
    // In (delayMin, delayMax].
    float drawPause(const BlinkSettings& settings) const;

    Draw draw_;
    float timer_;
    ValueChanger<Vector1> alpha_;
};
}
