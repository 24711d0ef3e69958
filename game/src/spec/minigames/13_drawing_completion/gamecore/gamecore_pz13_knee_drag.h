#pragma once

#include "engine/internals/math/vector2.h"

namespace Gamecore::Puzzles::DrawingCompletion
{
// The ruler knee following the mouse: the mouse's moves are added up in a
// copy of the knee that stays on the screen (x 0..950, y 0..the ruler's y
// limit). The copy is not pulled back by the arm's reach, so the knee follows
// the mouse again as soon as the mouse comes back within reach.
class KneeDrag
{
public:
    static constexpr float maxX = 950.0f;

    KneeDrag(const Vector2& mouse, const Vector2& knee, float limitY) : lastMouse_(mouse), knee_(knee), limitY_(limitY)
    {
    }

    struct Step
    {
        Vector2 change; // of the copy, for the knee to move by
        bool moving;    // the mouse moved since the last event: the move sound plays
    };
    Step moveTo(const Vector2& mouse);

private:
    Vector2 lastMouse_;
    Vector2 knee_;
    float limitY_;
};
}
