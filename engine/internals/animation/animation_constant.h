/*
 * Supplies a fixed value through both ways of playing an animation, a cursor-based instance or a
 * member state that carries its own copy of the value.
 */
#pragma once

#include "engine/internals/animation/animation_typed.h"

// One value at every time; its length is 0.
template <class T>
class AnimationConstant : public AnimationTyped<T>
{
public:
    explicit AnimationConstant(const T& value) : value_(value) {}

    float getLength() const override { return 0.0f; }
    void moveCursor(AnimationCursor&, float) const override {}
    AnimationCursor* createCursor() const override { return new AnimationCursorTime; }
    T getValue(const AnimationCursor&) const override { return value_; }

    bool startMemberState(AnimationMemberState& state) const override
    {
        if constexpr (!AnimationMemberState::fits<T>)
            return false;
        else
        {
            state.position = {};
            new (state.valueBytes) T(value_);
            state.valueType = std::int8_t(AnimationValueTraits<T>::type);
            // Sends later moves through the virtual moveMemberState; Keys would make the applier
            // cast this object to AnimationKeys.
            state.mover = AnimationMemberState::Animation;
            return true;
        }
    }

    // The cursor stays at 0 and the value is the one there is.
    void moveMemberState(AnimationMemberState& state, float t) const override
    {
        // Called only for its effect on playing: t = 0.5 stops an unlooped state, a looped one
        // plays on.
        placeInLength(t, 0.0f, state.looped, state.playing);
    }

private:
    T value_;
};
