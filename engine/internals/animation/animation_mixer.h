#pragma once

#include "engine/internals/animation/animation_typed.h"
#include "engine/internals/animation/animation_value_traits.h"

#include "engine/internals/logger/logger.h"

#include <array>
#include <cstdint>
#include <type_traits>

// Gathers the values of one applier and priority for one frame.
class AnimationMixer
{
public:
    virtual ~AnimationMixer() = default;
    // Copies the value; one of another value type is refused.
    virtual void addAnimation(float weight, AnimationValueRef value) = 0;
    virtual void reset() = 0;
    virtual bool isEmpty() const = 0;
};

// Room for a fixed number of weighted values, reused frame after frame.
template <class T>
class AnimationMixerTyped : public AnimationMixer
{
public:
    static constexpr std::uint32_t maxMixedAnimations = 20;

    AnimationMixerTyped() { weightedValues_.fill({0.0f, AnimationValueTraits<T>::zero()}); }

    void addAnimation(float weight, AnimationValueRef value) override
    {
        if (const T* typed = valueOf(value))
            add(weight, *typed);
    }

    // The value as a T; one of another value type is reported and gives null.
    static const T* valueOf(AnimationValueRef value)
    {
        if (value.type != AnimationValueTraits<T>::type || !value.value)
        {
            ORB_LOG_ERROR("AnimationMixer: an animation of another value type cannot be mixed here");
            return nullptr;
        }
        return static_cast<const T*>(value.value);
    }

    // The mix of one value alone: a base value as it is, an additive one
    // scaled by its weight.
    static T mixAlone(float weight, const T& value, bool isBase)
    {
        using Traits = AnimationValueTraits<T>;
        if (isBase)
            return value;
        if constexpr (Traits::blendable)
            return Traits::lerp(value, Traits::zero(), 1.0f - weight);
        else
        {
            Traits::reportUnblended();
            return value;
        }
    }

    void add(float weight, const T& value)
    {
        ORB_CHECK(numWeightedValues_ < maxMixedAnimations);
        if (numWeightedValues_ >= maxMixedAnimations)
            return;
        weightedValues_[numWeightedValues_++] = {weight, value};
    }

    void reset() override
    {
        // Held references (pictures) are let go at once.
        if constexpr (!std::is_trivially_copyable_v<T>)
            for (std::uint32_t i = 0; i < numWeightedValues_; ++i)
                weightedValues_[i].value = AnimationValueTraits<T>::zero();
        numWeightedValues_ = 0;
    }

    bool isEmpty() const override { return numWeightedValues_ == 0; }
    std::uint32_t getNumValues() const { return numWeightedValues_; }

    // Values of one weight keep the order they were added in. Each further
    // value gets the earlier total over the new total as the kept share, so
    // earlier values weigh more than their own weights say; blends rely on it.
    T mix(bool isBase)
    {
        using Traits = AnimationValueTraits<T>;
        const std::uint32_t n = numWeightedValues_;
        ORB_CHECK(numWeightedValues_ > 0);
        if (n == 0)
            return Traits::zero();
        if (n == 1)
            return mixAlone(weightedValues_[0].weight, weightedValues_[0].value, isBase);
        std::array<std::uint8_t, maxMixedAnimations> order;
        sortByWeight(order);
        if constexpr (!Traits::blendable)
        {
            for (std::uint32_t k = 1; k < n; ++k)
                Traits::reportUnblended();
            return weightedValues_[order[0]].value;
        }
        else
        {
            T result = weightedValues_[order[0]].value;
            float total = weightedValues_[order[0]].weight;
            for (std::uint32_t k = 1; k < n; ++k)
            {
                const WeightedValue& next = weightedValues_[order[k]];
                const float newTotal = total + next.weight;
                const float share = total / newTotal;
                result = Traits::lerp(result, next.value, share);
                total = newTotal;
            }
            return result;
        }
    }

private:
    struct WeightedValue
    {
        float weight;
        T value;
    };

    // Stable insertion sort of the slot indices by ascending weight.
    void sortByWeight(std::array<std::uint8_t, maxMixedAnimations>& order) const
    {
        const std::uint32_t n = numWeightedValues_;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            std::uint32_t j = i;
            while (j > 0 && weightedValues_[order[j - 1]].weight > weightedValues_[i].weight)
            {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = std::uint8_t(i);
        }
    }

    std::array<WeightedValue, maxMixedAnimations> weightedValues_;
    std::uint32_t numWeightedValues_ = 0;
};
