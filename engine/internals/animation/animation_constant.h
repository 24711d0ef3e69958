#pragma once

#include "animation/animation_typed.h"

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

private:
    T value_;
};
