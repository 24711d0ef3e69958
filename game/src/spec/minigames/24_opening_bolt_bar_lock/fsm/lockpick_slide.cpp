/*
 * Carries a position to a target frame by frame on a damped spring, and ends at the first crossing
 * so that no swing back is seen.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/lockpick_slide.h"

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
void LockpickSlide::start(float x, float target)
{
    damper_.setPosition(x);
    damper_.setTarget(target);
    moving_ = true;
    aim(target);
}

void LockpickSlide::aim(float target)
{
    direction_ = target > damper_.getPosition() ? 1 : -1;
}

float LockpickSlide::step(float dt)
{
    damper_.update(dt);
    const float target = damper_.getTarget();
    const float position = damper_.getPosition();
    // An overshoot is cut off: sliding right to 395, a position of 398 is answered with 395.
    if ((direction_ > 0 && target <= position) || (direction_ < 0 && target >= position))
    {
        moving_ = false;
        // Still on arrival: the next slide starts from rest.
        damper_.reset(target, target);
        return target;
    }
    return position;
}
}
