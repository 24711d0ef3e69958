#pragma once

#include "engine/internals/math/vector2.h"

namespace Gamecore::Puzzles::DrawingCompletion
{
// The ruler turned about its knee by the mouse: by the angle the mouse has
// swept about the knee since it took the ruler, within the ruler's limits.
class RulerTurn
{
public:
    static constexpr float limit = 1.58f; // radians either way

    RulerTurn(const Vector2& knee, const Vector2& grabMouse, float angle)
        : knee_(knee), grabMouse_(grabMouse), angle_(angle), pendingAngle_(angle)
    {
    }

    struct Step
    {
        float angle;  // to show now
        bool turning; // the ruler turns within its limits: the rotate sound plays
    };
    Step turnTo(const Vector2& mouse);

    // The angle to keep when the ruler is let go.
    float getPendingAngle() const { return pendingAngle_; }

private:
    Vector2 knee_;
    Vector2 grabMouse_;
    float angle_;
    float pendingAngle_;
};
}
