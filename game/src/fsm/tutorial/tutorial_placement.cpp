/*
 * Computes the positions of arrow and frame from the step's target and an origin, which is the
 * step's anchor or else the screen centre.
 */
#include "game/src/fsm/tutorial/tutorial_placement.h"

#include "engine/internals/math/vector2.h"

#include <cmath>

namespace FsmStates
{
TutorialPlacement TutorialPlacement::of(const Gamecore::Tutorial::Active& step)
{
    const Vector2 target(static_cast<float>(step.x_), static_cast<float>(step.y_));
    const Vector2 origin = step.anchor_.value_or(Vector2(screenCentreX, screenCentreY));
    Vector2 direction = target - origin;
    // The picture's own angle is taken off, so a direction that already matches it gives rotation
    // 0.
    const float rotation = std::atan2(direction.y, direction.x) - arrowPictureAngle;
    direction.normalizeFast();
    const float horizontal = std::fabs(direction.x);
    // From the centre, target (812, 384) is purely horizontal and puts the frame 255 back, near
    // (557, 384); target (512, 684) is vertical and puts it 200 back, near (512, 484).
    const float distance = nearDistance * (1.0f - horizontal) + farDistance * horizontal;
    const Vector2 frame = target - direction * distance;
    return TutorialPlacement{static_cast<int>(target.x), static_cast<int>(target.y), rotation,
                             static_cast<int>(frame.x), static_cast<int>(frame.y)};
}
}
