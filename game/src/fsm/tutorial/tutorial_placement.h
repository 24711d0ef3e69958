#pragma once

#include "game/src/gamecore/tutorial.h"

namespace FsmStates
{
// Where a step's arrow and text frame go on the 1024 by 768 screen: the arrow
// on the target, turned away from the origin, the frame between 200 and 255
// pixels from the target on the origin's side, farther the more horizontal
// the direction.
struct TutorialPlacement
{
    static constexpr float screenCentreX = 512.0f;
    static constexpr float screenCentreY = 384.0f;
    // The arrow's picture points down and to the left when unturned.
    static constexpr float arrowPictureAngle = 2.3561945f;
    static constexpr float nearDistance = 200.0f;
    static constexpr float farDistance = 255.0f;

    static TutorialPlacement of(const Gamecore::Tutorial::Active& step);

    int arrowX;
    int arrowY;
    float arrowRotation;
    int frameX;
    int frameY;
};
}
