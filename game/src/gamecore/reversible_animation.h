#pragma once

#include "engine/internals/callback/callback.h"
#include "game/src/gamecore/reversible_animation_length_observer.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <boost/noncopyable.hpp>

#include <optional>

namespace Gamecore
{
// An animation whose position, in seconds from 0 to its length, can be played
// toward either end from wherever it stands, stopped, or jumped to an end.
// Kinds only show a position; they keep no history, so turning around at
// any moment is free.
class ReversibleAnimation : private boost::noncopyable
{
public:
    enum class State
    {
        Backward = 0,
        Forward = 1,
        Stopped = 2,
    };

    // Kinds that know their length up front pass it; others compute it on demand.
    explicit ReversibleAnimation(std::optional<float> length = std::nullopt);
    virtual ~ReversibleAnimation() = default;

    // Toward the end (forward) or the start; answers whether anything changed.
    bool play(bool forward, bool immediately);
    void stop();
    void update(float dt);

    float getPos() const { return position_.current_.x; }
    void setPos(float position);
    float getLength();
    // 0 to 1; 1 for an animation of no length.
    float getProgress();
    // Forgets the length and tells the listeners.
    void resetLength();

    State getState() const { return state_; }
    bool isStopped() const { return state_ == State::Stopped; }
    void addLengthListener(ReversibleAnimationLengthObserver& listener) { lengthListeners_.add(listener); }

protected:
    virtual float calcLength();
    virtual void applyPosition() = 0;
    // Called when a play changes the state.
    virtual void onPlay(bool forward, State previous) {}
    // Called when a play reaches its end, a jump included.
    virtual void onReachEnd(bool forward) {}
    // Called whenever the animation becomes stopped.
    virtual void onStop() {}

    // For a kind whose length changed inside onPlay: moves the position and
    // aims at the current direction's end of the new length.
    void restartFrom(float position);

private:
    void clampPosition();
    float targetOf(bool forward) { return forward ? getLength() : 0.0f; }
    float getTarget() const { return position_.target_.x; }
    void finish(bool forward);

    ValueChanger<Vector1> position_;
    std::optional<float> cachedLength_;
    State state_ = State::Stopped;
    CallbackSystem<ReversibleAnimationLengthObserver> lengthListeners_;
};
}
