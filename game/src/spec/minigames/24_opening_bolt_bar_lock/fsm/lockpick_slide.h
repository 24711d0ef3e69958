#pragma once

#include "game/src/gamecore/damper.h"

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
// The lock-pick's sideways slide to a slot on a damped spring: it ends the
// first time the spring carries it to or past the target.
class LockpickSlide
{
public:
    static constexpr float stiffness = 450.0f;
    static constexpr float damping = 10.0f;
    static constexpr float mass = 3.0f;

    // From x toward the target; the speed of a slide under way is kept.
    void start(float x, float target);
    // Only the direction toward the target, for a lock-pick put there at once.
    void aim(float target);
    bool isMoving() const { return moving_; }
    float getTarget() const { return damper_.getTarget(); }
    // One frame of the slide under way: where the lock-pick stands now.
    float step(float dt);

private:
    Gamecore::Damper<float> damper_{stiffness, damping, mass};
    int direction_ = 1;
    bool moving_ = false;
};
}
