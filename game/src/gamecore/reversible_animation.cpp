/*
 * Moves a position between 0 and the length, with state_ telling the direction; derived kinds
 * supply the hooks. play sets the target and calls onPlay, update moves the position and has
 * applyPosition show it, and arriving runs onReachEnd, then onStop, and only then sets Stopped.
 * Hooks can therefore still read the direction from getState.
 */
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Gamecore
{
namespace
{
// Not std::clamp: a length below 0 must not make the bounds cross.
float clampTo(float position, float length)
{
    // With length -1 and position 3 the min gives -1 and the max lifts it to 0.
    return std::max(0.0f, std::min(position, length));
}
}

ReversibleAnimation::ReversibleAnimation(std::optional<float> length)
    : position_(Vector1(0.0f), Vector1(0.0f), 1.0f), cachedLength_(length)
{
}

bool ReversibleAnimation::play(bool forward, bool immediately)
{
    // The length may have shrunk since the last call; a position left past it would not equal the
    // target below.
    clampPosition();
    const State wanted = forward ? State::Forward : State::Backward;
    // onPlay may move the end along with the length: the target is read again after it.
    float target = targetOf(forward);

    if (immediately)
    {
        if (state_ == State::Stopped && getPos() == target)
            return false;
        const State previous = state_;
        state_ = wanted;
        position_.setTarget(Vector1(target), true);
        if (previous != wanted)
        {
            onPlay(forward, previous);
            target = getTarget();
        }
        applyPosition();
        onReachEnd(forward);
        onStop();
        state_ = State::Stopped;
        ORB_CHECK(getPos() == target);
        return true;
    }

    if (state_ == wanted)
        return false;
    bool changed = false;
    if (getPos() != target)
    {
        const State previous = state_;
        state_ = wanted;
        position_.setTarget(Vector1(target), false);
        onPlay(forward, previous);
        target = getTarget();
        changed = true;
    }
    // Also catches a turn made before the first update: going backward but still at 5 of 5, a
    // forward play already stands at its target. It finishes here without onPlay, and the answer
    // is false.
    if (state_ != State::Stopped && getPos() == target)
    {
        applyPosition();
        finish(forward);
    }
    return changed;
}

void ReversibleAnimation::stop()
{
    clampPosition();
    if (state_ == State::Stopped)
        return;
    position_.setTarget(position_.current_, false);
    onStop();
    state_ = State::Stopped;
}

void ReversibleAnimation::update(float dt)
{
    if (state_ == State::Stopped)
        return;
    position_.update(dt);
    applyPosition();
    if (getPos() == getTarget())
        finish(state_ == State::Forward);
}

void ReversibleAnimation::setPos(float position)
{
    clampPosition();
    const float clamped = clampTo(position, getLength());
    position_.setValue(Vector1(clamped));
    applyPosition();
    // Placing a playing animation on its target ends the play, just as update does.
    if (state_ != State::Stopped && getTarget() == clamped)
        finish(state_ == State::Forward);
}

float ReversibleAnimation::getLength()
{
    if (!cachedLength_)
        cachedLength_ = calcLength();
    return *cachedLength_;
}

float ReversibleAnimation::getProgress()
{
    const float length = getLength();
    const float position = getPos();
    if (length <= 0.0f)
        return 1.0f;
    if (position <= 0.0f)
        return 0.0f;
    return position < length ? position / length : 1.0f;
}

void ReversibleAnimation::resetLength()
{
    // Cleared before the listeners hear of it, so one that asks for the length at once gets it
    // worked out anew.
    cachedLength_.reset();
    lengthListeners_.processCallbacks(&ReversibleAnimationLengthObserver::onAnimationLengthChanged, *this);
}

float ReversibleAnimation::calcLength()
{
    ORB_NOENTRY();
    return 0.0f;
}

void ReversibleAnimation::restartFrom(float position)
{
    // state_ already holds the new direction when onPlay runs, so the target follows it.
    position_.setValue(Vector1(position));
    if (state_ != State::Stopped)
        position_.setTarget(Vector1(targetOf(state_ == State::Forward)), false);
}

void ReversibleAnimation::clampPosition()
{
    const float clamped = clampTo(getPos(), getLength());
    if (clamped != getPos())
        position_.setValue(Vector1(clamped));
}

void ReversibleAnimation::finish(bool forward)
{
    onReachEnd(forward);
    onStop();
    state_ = State::Stopped;
}
}
