#pragma once

#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_mixer.h"
#include "engine/internals/animation/animation_value_traits.h"

// Applier ids stored in scene archives; the 2D-object appliers have none.
enum SceneAnimationApplierId : int
{
    SAA_Unknown = 0,
    SAA_Position = 1,
    SAA_Rotation = 2,
    SAA_Alpha3d = 3,
    SAA_Size = 4,
    SAA_TexCoords = 5,
    SAA_CameraFov = 6,
};

// Writes mixed values of one type into one property of a node. Each applier
// class has one process-wide object, referred to by pointer.
template <class Node>
class AnimationApplier
{
public:
    virtual AnimationMixer* createMixer() const = 0;
    virtual void apply(Node& node, AnimationMixer& mixer, bool isBase) const = 0;
    // Does what apply does with a mixer holding only this value at this
    // weight, without the mixer.
    virtual void applyAlone(Node& node, AnimationValueRef value, float weight, bool isBase) const = 0;
    // Moves a member state of a value it takes to t, then does applyAlone
    // with its value: one call a member for a set's usual frame.
    virtual void moveAndApplyAlone(Node& node, const Animation& animation, AnimationMemberState& state, float t,
                                   float weight, bool isBase) const = 0;
    virtual int getId() const = 0;
    // The AnimationValueType it takes.
    virtual int getValueType() const = 0;

protected:
    ~AnimationApplier() = default;
};

template <class Node, class T>
class AnimationApplierTyped : public AnimationApplier<Node>
{
public:
    AnimationMixer* createMixer() const override { return new AnimationMixerTyped<T>; }

    void apply(Node& node, AnimationMixer& mixer, bool isBase) const override
    {
        const T value = static_cast<AnimationMixerTyped<T>&>(mixer).mix(isBase);
        applyValue(node, value, isBase);
    }

    int getId() const override { return SAA_Unknown; }
    int getValueType() const override { return AnimationValueTraits<T>::type; }

    virtual void applyValue(Node& node, const T& value, bool isBase) const = 0;

protected:
    ~AnimationApplierTyped() = default;

    // applyAlone of a final applier class: its applyValue is called directly.
    template <class Applier>
    static void applyAloneAs(const Applier& applier, Node& node, AnimationValueRef value, float weight, bool isBase)
    {
        using Mixer = AnimationMixerTyped<T>;
        if (const T* typed = Mixer::valueOf(value))
            applier.applyValue(node, Mixer::mixAlone(weight, *typed, isBase), isBase);
    }

    // moveAndApplyAlone of a final applier class. A state that keys of its
    // value type moves is moved by them without the virtual call.
    template <class Applier>
    static void moveAndApplyAloneAs(const Applier& applier, Node& node, const Animation& animation,
                                    AnimationMemberState& state, float t, float weight, bool isBase)
    {
        if constexpr (AnimationMemberState::fits<T>)
            if (state.mover == AnimationMemberState::Keys && state.valueType == AnimationValueTraits<T>::type)
            {
                static_cast<const AnimationKeys<T>&>(animation).moveState(state, t);
                return applyAloneAs(applier, node, state.valueRef(), weight, isBase);
            }
        animation.moveMemberState(state, t);
        applyAloneAs(applier, node, state.valueRef(), weight, isBase);
    }
};
