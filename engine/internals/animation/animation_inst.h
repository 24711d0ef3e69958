#pragma once

#include "engine/internals/animation/animation.h"

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/math/scalar_functions.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

// How an instance plays. Set instances keep theirs in the animation state
// pool beside their time, so a frame's update reads them without the
// instance.
struct AnimationPlayFlags
{
    bool playing = false;
    bool forward = true;
    bool looped = false;
};

// t when within 0..length; past an end the end, which stops playing, unless
// looped and so wrapped.
[[gnu::always_inline]] inline float placeInLength(float t, float length, bool looped, bool& playing)
{
    if (t < 0.0f || t > length)
    {
        if (!looped)
        {
            playing = false;
            t = t < 0.0f ? 0.0f : length;
        }
        else if (length <= 0.0f)
        {
            // Nothing to wrap into: a looped instance of no length rests at its start.
            t = 0.0f;
        }
        else
        {
            t = t >= 0.0f ? Math::periodicMod(t, length) : length - Math::periodicMod(-t, length);
        }
    }
    return t;
}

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
        if (flags_->playing)
            setTime(timeAfter(cursor_->getTime(), dt));
    }

    void setTime(float t) { moveTo(t); }

    void play(bool looped, bool forward)
    {
        flags_->looped = looped;
        flags_->forward = forward;
        flags_->playing = true;
    }

    float getTime() const { return cursor_->getTime(); }
    float getLength() const { return animation_->getLength(); }
    Animation& getAnimation() const { return *animation_; }
    const AnimationCursor& getCursor() const { return *cursor_; }

    bool isPlaying() const { return flags_->playing; }
    void setPlaying(bool playing) { flags_->playing = playing; }
    bool isForward() const { return flags_->forward; }
    void setForward(bool forward) { flags_->forward = forward; }
    bool isLooped() const { return flags_->looped; }
    void setLooped(bool looped) { flags_->looped = looped; }

    // The AnimationValueType of the value the instance holds; -1 for none.
    int getValueType() const { return valueType_; }
    // The value the instance holds, of that type; null for none.
    virtual const void* getValueData() const { return nullptr; }

protected:
    // For an instance that keeps its animation's kind of cursor itself: one
    // allocation and one indirection less on every time change.
    AnimationInst(Animation& animation, AnimationCursor& cursor) : animation_(&animation), cursor_(&cursor) {}
    // The same with the flags kept elsewhere too; they must outlive the instance.
    AnimationInst(Animation& animation, AnimationCursor& cursor, AnimationPlayFlags& flags)
        : animation_(&animation), cursor_(&cursor), flags_(&flags)
    {
    }

    // dt on from time in the direction of play.
    float timeAfter(float time, float dt) const { return flags_->forward ? time + dt : time - dt; }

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

    float placeInLength(float t, float length) { return ::placeInLength(t, length, flags_->looped, flags_->playing); }

    AnimationCursor& cursor() { return *cursor_; }

    int valueType_ = -1;

private:
    boost::intrusive_ptr<Animation> animation_;
    std::unique_ptr<AnimationCursor> ownedCursor_; // null when the subclass keeps the cursor
    AnimationCursor* cursor_;
    AnimationPlayFlags ownFlags_;
    AnimationPlayFlags* flags_ = &ownFlags_;
};

using AnimationInstPtr = boost::intrusive_ptr<AnimationInst>;
