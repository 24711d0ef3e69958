#pragma once

#include "engine/internals/animation/animation_inst.h"
#include "engine/internals/animation/animation_value_traits.h"

#include <utility>

template <class T>
class AnimationTypedInst;

// An animation of one value type.
template <class T>
class AnimationTyped : public Animation
{
public:
    virtual T getValue(const AnimationCursor& cursor) const = 0;

    boost::intrusive_ptr<AnimationInst> createInst() override;
    int getValueType() const override { return AnimationValueTraits<T>::type; }
};

// One playing animation with its current value, recomputed after every time
// change.
template <class T>
class AnimationTypedInst : public AnimationInst
{
public:
    explicit AnimationTypedInst(AnimationTyped<T>& animation)
        : AnimationInst(animation), typed_(animation), value_(animation.getValue(getCursor()))
    {
        valueType_ = AnimationValueTraits<T>::type;
    }

    const T& getValue() const { return value_; }
    const void* getValueData() const override { return &value_; }

protected:
    // With a cursor the subclass keeps; it must be built already.
    AnimationTypedInst(AnimationTyped<T>& animation, AnimationCursor& cursor)
        : AnimationInst(animation, cursor), typed_(animation), value_(animation.getValue(cursor))
    {
        valueType_ = AnimationValueTraits<T>::type;
    }

    void updateValue() override { value_ = typed_.getValue(getCursor()); }
    void setValue(T value) { value_ = std::move(value); }
    // For a subclass that works the value out in place.
    T& value() { return value_; }

private:
    AnimationTyped<T>& typed_; // kept alive by the base's reference
    T value_;
};

template <class T>
boost::intrusive_ptr<AnimationInst> AnimationTyped<T>::createInst()
{
    return new AnimationTypedInst<T>(*this);
}
