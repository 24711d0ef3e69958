/*
 * Moves the lock-pick with two independent springs, one for each axis. travel sets the horizontal
 * one going and sink the vertical one; update then advances whichever is active and writes only
 * that coordinate of the caller's place. A flag for each spring marks its motion as running until
 * update finds its end.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_lockpick_motion.h"

#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_config.h"

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
namespace
{
constexpr float kRestThreshold = 0.001f;
}

LockpickMotion::LockpickMotion(const LockpickDesc& desc)
    : horizontal_(desc.moveHorz.stiffness, desc.moveHorz.damping, desc.moveHorz.mass),
      vertical_(desc.moveVert.stiffness, desc.moveVert.damping, desc.moveVert.mass)
{
}

float LockpickMotion::travel(float fromX, float targetX, bool immediate)
{
    travelling_ = !immediate;
    if (!immediate)
    {
        // The velocity stays, so a new target in mid-travel carries the momentum on.
        horizontal_.setPosition(fromX);
        horizontal_.setTarget(targetX);
    }
    // Remembers the side the target is approached from, so update can tell passing it from not
    // having reached it yet.
    direction_ = horizontal_.getPosition() < targetX ? 1 : -1;
    return immediate ? targetX : fromX;
}

void LockpickMotion::sink(float fromY, float restY)
{
    vertical_.reset(fromY, restY);
    sinking_ = true;
}

void LockpickMotion::update(float dt, Vector2& place)
{
    if (travelling_)
    {
        horizontal_.update(dt);
        const float target = horizontal_.getTarget();
        const float position = horizontal_.getPosition();
        // An overdamped spring only creeps toward its target: its rest ends the travel too.
        if ((direction_ > 0 && target <= position) || (direction_ < 0 && position <= target) ||
            horizontal_.isResting(kRestThreshold))
        {
            // Shows the target and not the position, which may have overshot: on the way to 462 a
            // step that lands on 463 still shows 462.
            place.x = target;
            travelling_ = false;
            horizontal_.jumpToTarget();
        }
        else
        {
            place.x = position;
        }
    }
    if (sinking_)
    {
        vertical_.update(dt);
        place.y = vertical_.getPosition();
        // Passing the rest height does not end the sinking, so the lock-pick may swing around it
        // first.
        if (vertical_.isResting(kRestThreshold))
            sinking_ = false;
    }
}
}
