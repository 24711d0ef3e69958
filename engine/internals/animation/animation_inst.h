#pragma once

#include "animation/animation.h"

#include "intrusive_ptr/intrusive_ptr_base.h"
#include "math/scalar_functions.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

// The playing state of one animation: its cursor, direction and looping.
// Every change of the time is followed by the apply step.
class AnimationInst : public virtual IntrusivePtrBase
{
public:
    explicit AnimationInst(Animation& animation)
        : animation_(&animation), ownedCursor_(animation.createCursor()), cursor_(ownedCursor_.get())
    {
    }
    AnimationInst(const AnimationInst&) = delete;
    AnimationInst& operator=(const AnimationInst&) = delete;
    ~AnimationInst() override = default;

    virtual void update(float dt)
    {
        if (playing_)
            setTime(timeAfter(cursor_->getTime(), dt));
    }

    void setTime(float t) { moveTo(t); }

    void play(bool looped, bool forward)
    {
        looped_ = looped;
        forward_ = forward;
        playing_ = true;
    }

    float getTime() const { return cursor_->getTime(); }
    float getLength() const { return animation_->getLength(); }
    Animation& getAnimation() const { return *animation_; }
    const AnimationCursor& getCursor() const { return *cursor_; }

    bool isPlaying() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    bool isForward() const { return forward_; }
    void setForward(bool forward) { forward_ = forward; }
    bool isLooped() const { return looped_; }
    void setLooped(bool looped) { looped_ = looped; }

    // The AnimationValueType of the value the instance holds; -1 for none.
    int getValueType() const { return valueType_; }

protected:
    // For an instance that keeps its animation's kind of cursor itself: one
    // allocation and one indirection less on every time change.
    AnimationInst(Animation& animation, AnimationCursor& cursor) : animation_(&animation), cursor_(&cursor) {}

    // dt on from time in the direction of play.
    float timeAfter(float time, float dt) const { return forward_ ? time + dt : time - dt; }

    // The time change: the cursor moves to t placed in the animation's
    // length, then the value follows. Instances that know their animation's
    // class do it without the virtual calls.
    virtual void moveTo(float t)
    {
        animation_->moveCursor(*cursor_, placeInLength(t, animation_->getLength()));
        updateValue();
    }

    // Runs after every time change, once the cursor has moved.
    virtual void updateValue() {}

    // t when within 0..length; past an end the end, which stops the
    // instance, unless it loops and so wraps.
    float placeInLength(float t, float length)
    {
        if (t < 0.0f || t > length) {
            if (!looped_) {
                playing_ = false;
                t = t < 0.0f ? 0.0f : length;
            } else if (length <= 0.0f) {
                // Nothing to wrap into: a looped instance of no length rests at its start.
                t = 0.0f;
            } else {
                t = t >= 0.0f ? Math::periodicMod(t, length) : length - Math::periodicMod(-t, length);
            }
        }
        return t;
    }

    AnimationCursor& cursor() { return *cursor_; }

    int valueType_ = -1;

private:
    boost::intrusive_ptr<Animation> animation_;
    std::unique_ptr<AnimationCursor> ownedCursor_; // null when the subclass keeps the cursor
    AnimationCursor* cursor_;
    bool playing_ = false;
    bool forward_ = true;
    bool looped_ = false;
};

using AnimationInstPtr = boost::intrusive_ptr<AnimationInst>;
