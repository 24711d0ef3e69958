/*
 * Turns a spring simulation into a position that can be played both ways. calcLength runs a copy
 * of the damper until it rests and takes that time as the length; applyPosition simulates from the
 * beginning up to the wanted moment. onPlay may swap the spring's ends when a stopped animation
 * starts, and onReachEnd puts the widget exactly on the end point, which the simulation may not
 * quite reach.
 */
#include "game/src/gamecore/reversible_widget_movement_damped.h"

#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/logger/logger.h"

#include <cmath>

namespace Gamecore
{
namespace
{
// The length is searched with finer steps than the largest one.
constexpr float kLengthStep = Damper<Vector3>::kLargestStep / 2.0f;

Vector3 positionOf(const Gui::Widget* widget)
{
    return widget ? Vector3(float(widget->getX()), float(widget->getY()), widget->getZ()) : Vector3();
}
}

ReversibleWidgetMovementDamped::ReversibleWidgetMovementDamped(const Vector3& offset, Gui::Widget* widget,
                                                               float stiffness, float damping, float mass,
                                                               float restThreshold, float timeMultiplier,
                                                               bool damperFollowsDirection)
    : widget_(widget), start_(positionOf(widget)), end_(start_ + offset),
      damperFollowsDirection_(damperFollowsDirection), damper_(stiffness, damping, mass), restThreshold_(restThreshold),
      timeMultiplier_(timeMultiplier)
{
    // The length is divided by it: none or a negative one would never end.
    if (!(timeMultiplier_ > 0.0f))
    {
        // The negated test above also brings NaN here.
        ORB_LOG_WARNING("damped movement: time multiplier %g is not above 0; 1 is used", timeMultiplier_);
        timeMultiplier_ = 1.0f;
    }
}

float ReversibleWidgetMovementDamped::calcLength()
{
    Damper<Vector3> damper = damper_;
    damper.reset(from(), to());
    float simulated = 0.0f;
    while (!damper.isResting(restThreshold_))
    {
        if (simulated >= kLongestSimulatedSeconds)
        {
            const char* name = widget_ && widget_->getId() ? widget_->getId()->text.c_str() : "";
            ORB_LOG_WARNING("damped movement of widget '%s' does not come to rest in %g s; cut off there", name,
                            kLongestSimulatedSeconds);
            simulated = kLongestSimulatedSeconds;
            break;
        }
        damper.update(kLengthStep);
        simulated += kLengthStep;
    }
    // Simulated time becomes playing time: 3 s of spring at a multiplier of 2 last 1.5 s, and
    // applyPosition multiplies back.
    return simulated / timeMultiplier_;
}

void ReversibleWidgetMovementDamped::applyPosition()
{
    if (!widget_)
        return;
    const float position = getPos();
    // A spring running from end to start gets older as the position falls: at 3 of 4 s it has run
    // for 1 s.
    const float elapsed = damperForward_ ? position : getLength() - position;
    damper_.reset(from(), to());
    damper_.update(elapsed * timeMultiplier_);
    placeWidget(damper_.getPosition());
}

void ReversibleWidgetMovementDamped::onPlay(bool forward, State previous)
{
    const int prevDirection = int(previous);
    // Backward is 0 and Forward 1, like the bool, while Stopped is 2 and differs from both.
    ORB_CHECK(prevDirection != forward);
    if (!damperFollowsDirection_)
    {
        ORB_CHECK(damperForward_ == true);
        return;
    }
    if (previous != State::Stopped)
        return;
    // The spring now runs the other way: keep the share of the way already
    // made, on the new spring's length.
    const float oldLength = getLength();
    // Standing at 1 of 4 s gives a share of 0.25, which on a new length of 6 s restarts at 1.5.
    const float share = oldLength > 0.0f ? getPos() / oldLength : 0.0f;
    damperForward_ = forward;
    resetLength();
    restartFrom(share * getLength());
}

void ReversibleWidgetMovementDamped::onReachEnd(bool forward)
{
    if (widget_)
        placeWidget(forward ? end_ : start_);
}

void ReversibleWidgetMovementDamped::placeWidget(const Vector3& position)
{
    // setPosition flags the widget only when it moved.
    widget_->setPosition(int(std::lround(position.x)), int(std::lround(position.y)), position.z);
}
}
