/*
 * Turns mouse positions into knee steps, measured after clamping to the screen.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_knee_drag.h"

#include <algorithm>

namespace Gamecore::Puzzles::DrawingCompletion
{
KneeDrag::Step KneeDrag::moveTo(const Vector2& mouse)
{
    const Vector2 before = knee_;
    knee_ += mouse - lastMouse_;
    knee_.y = std::max(knee_.y, 0.0f);
    knee_.x = std::clamp(knee_.x, 0.0f, maxX);
    knee_.y = std::min(knee_.y, limitY_);
    // Compares before lastMouse_ is overwritten; at a screen edge the mouse can move while change
    // is zero.
    const Step step{knee_ - before, mouse != lastMouse_};
    lastMouse_ = mouse;
    return step;
}
}
