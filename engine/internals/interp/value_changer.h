#pragma once

#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <bit>
#include <cstdint>
#include <type_traits>

// A value that moves toward a target at a constant speed, one frame step at a
// time, and stops exactly on the target. T is Vector1, Vector2 or Vector3.
template <class T>
class ValueChanger : public Serializable
{
public:
    ValueChanger(const T& start, const T& target, float speed) { init(start, target, speed); }

    void init(const T& start, const T& target, float speed)
    {
        ORB_CHECK(speed > 0.f);
        current_ = start;
        target_ = target;
        speed_ = speed;
        recomputeDirection();
    }

    void setTarget(const T& target, bool jump)
    {
        if (jump)
            current_ = target;
        target_ = target;
        recomputeDirection();
    }

    void setValue(const T& value)
    {
        current_ = value;
        recomputeDirection();
    }

    void speed(float v)
    {
        ORB_CHECK(v >= 0.f);
        speed_ = v;
    }

    // The direction is never recomputed here: a value moved by other means
    // goes on along the old direction until a step passes the target.
    void update(float dt)
    {
        const T difference = target_ - current_;
        if (!(Math::dot(difference, difference) > 0.0f))
            return;
        current_ += (direction_ * dt) * speed_;
        if (Math::dot(difference, target_ - current_) < 0.0f)
            current_ = target_;
    }

    bool isFinished(float tolerance) const
    {
        const T difference = current_ - target_;
        return Math::dot(difference, difference) <= tolerance;
    }

    void serialize(SerializeArchive& arc) override
    {
        if constexpr (std::is_same_v<T, Vector1>)
        {
            // One-component values are stored as the bits of their float.
            for (Vector1* value : {&current_, &target_, &direction_})
            {
                auto bits = std::bit_cast<std::int32_t>(value->x);
                arc % bits;
                value->x = std::bit_cast<float>(bits);
            }
        }
        else
        {
            arc % current_ % target_ % direction_;
        }
        arc % speed_;
    }

    T current_;
    T target_;
    T direction_;
    float speed_ = 0.0f;

private:
    void recomputeDirection()
    {
        const T difference = target_ - current_;
        const float length = difference.length();
        direction_ = length > 0.0f ? difference / length : T();
    }
};
