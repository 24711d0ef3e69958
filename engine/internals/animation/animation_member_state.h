#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

// Where playback stands in a key list: the key it heads for (the key count
// once past the last), the time since the key before it, the absolute time.
// Other animations use the time alone.
struct AnimationKeysPosition
{
    std::uint32_t index = 0;
    float localTime = 0.0f;
    float time = 0.0f;
};

// A value an animation yields, by its AnimationValueType; null for none.
struct AnimationValueRef
{
    int type = -1;
    const void* value = nullptr;
};

// The per-frame state of one member of a playing set, for an animation whose
// value is plain and small: its position, how it plays and its current value.
// Set instances keep these in the animation state pool, right after their own
// state, so an update walks them without visiting an instance per member.
struct AnimationMemberState
{
    static constexpr unsigned valueRoom = 16;

    template <class T>
    static constexpr bool fits =
        sizeof(T) <= valueRoom &&
        alignof(T) <= alignof(float) && std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>;

    template <class T>
    T& value()
    {
        return *std::launder(reinterpret_cast<T*>(valueBytes));
    }
    template <class T>
    const T& value() const
    {
        return *std::launder(reinterpret_cast<const T*>(valueBytes));
    }
    AnimationValueRef valueRef() const { return {valueType, valueBytes}; }

    // Who moves the state: nobody (the member has an instance of its own),
    // the key list of its value type, or its animation through a virtual call.
    enum Mover : std::uint8_t
    {
        OwnInstance,
        Keys,
        Animation,
    };

    bool isPooled() const { return mover != OwnInstance; }

    AnimationKeysPosition position;
    bool playing = false;
    bool looped = false;
    Mover mover = OwnInstance;
    std::int8_t valueType = -1;
    alignas(float) unsigned char valueBytes[valueRoom] = {};
};

static_assert(sizeof(AnimationMemberState) == 32, "one pool block a member");
