#pragma once

#include "engine/internals/animation/animation_inst.h"
#include "engine/internals/animation/animation_typed.h"
#include "engine/internals/animation/animation_value_traits.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serializable.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <cstdint>
#include <vector>

template <class T>
class AnimationKeys;

// A key list's position as a cursor.
class AnimationKeysCursor : public AnimationCursor, public AnimationKeysPosition
{
public:
    float getTime() const override { return time; }
};

// One key; its time is the step from the previous key (from 0 for the first).
template <class T>
struct AnimationKeysKey final : public Serializable
{
    AnimationKeysKey() : value(AnimationValueTraits<T>::zero()) {}
    AnimationKeysKey(const T& value, float time, bool fictive) : value(value), time(time), fictive(fictive) {}

    void serialize(SerializeArchive& arc) override
    {
        AnimationValueTraits<T>::serialize(arc, value);
        arc % time % fictive;
    }

    T value;
    float time = 0.0f;
    bool fictive = false;
};

// A stateless interpolation strategy; one shared object per class and type.
template <class T>
class AnimationKeysInterpolator
{
public:
    virtual T computeValue(const AnimationKeys<T>& keys, const AnimationKeysCursor& cursor) const = 0;
    // True for the straight blend of the two keys around the cursor, which
    // key instances then work out themselves.
    virtual bool isLinear() const { return false; }

protected:
    ~AnimationKeysInterpolator() = default;
};

template <class T>
class AnimationKeysInterpolatorConst;

// A key-frame animation: keys in time order, evaluated through cursors by a
// shared interpolator.
template <class T>
class AnimationKeys : public AnimationTyped<T>
{
public:
    using Key = AnimationKeysKey<T>;
    using ValueType = T;

    AnimationKeys() : interpolator_(&AnimationKeysInterpolatorConst<T>::instance()) {}

    std::uint32_t getNumKeys() const { return std::uint32_t(keys_.size()); }
    bool isEmpty() const override { return keys_.empty(); }
    const Key& getKey(std::uint32_t index) const { return keys_[index]; }
    bool isCyclic() const { return cyclic_; }
    void setCyclic(bool cyclic) { cyclic_ = cyclic; }
    const AnimationKeysInterpolator<T>& getInterpolator() const { return *interpolator_; }
    void setInterpolator(const AnimationKeysInterpolator<T>& interpolator)
    {
        interpolator_ = &interpolator;
        linear_ = interpolator.isLinear();
    }

    // Inserts a key at an absolute time; later keys keep their absolute times.
    void insertKey(const T& value, float time, bool fictive)
    {
        if (time < 0.0f)
            ORB_LOG(LogLevel::Alert, "!!! animation: negative key time !!!");
        float remaining = time;
        std::size_t i = 0;
        for (; i < keys_.size(); ++i)
        {
            const float d = remaining - keys_[i].time;
            if (d < 0.0f)
                break;
            remaining = d;
        }
        const bool appended = i == keys_.size();
        keys_.insert(keys_.begin() + std::ptrdiff_t(i), Key(value, remaining, fictive));
        if (!appended)
            keys_[i + 1].time -= remaining;
        if (fictive)
            hasFictiveKeys_ = true;
        else if (appended)
            length_ += remaining;
    }

    // Adds a key after the last one, step seconds after it.
    void appendKey(const T& value, float step, bool fictive)
    {
        keys_.emplace_back(value, step, fictive);
        if (fictive)
            hasFictiveKeys_ = true;
        else
            length_ += step;
    }

    // The key before keyIndex; the last one before the first when cyclic.
    const Key* getPrevKey(std::uint32_t keyIndex) const
    {
        ORB_CHECK(keyIndex <= getNumKeys());
        if (keyIndex >= 1 && keyIndex <= getNumKeys())
            return &keys_[keyIndex - 1];
        if (keyIndex == 0 && cyclic_ && !keys_.empty())
            return &keys_.back();
        return nullptr;
    }

    std::uint32_t getNextOrSameKeyIndex(std::uint32_t keyIndex) const
    {
        ORB_CHECK(keyIndex <= getNumKeys());
        if (keyIndex + 1 < getNumKeys())
            return keyIndex + 1;
        return cyclic_ ? 0 : keyIndex;
    }

    std::uint32_t getPrevOrSameKeyIndex(std::uint32_t keyIndex) const
    {
        ORB_CHECK(keyIndex <= getNumKeys());
        if (keyIndex >= 1)
            return keyIndex - 1;
        return cyclic_ && !keys_.empty() ? getNumKeys() - 1 : 0;
    }

    float getLength() const final { return length_; }

    boost::intrusive_ptr<AnimationInst> createInst() override;

    AnimationCursor* createCursor() const final { return new AnimationKeysCursor(startCursor()); }

    // Where playback begins: at the first real key, as after a restart.
    AnimationKeysCursor startCursor() const
    {
        AnimationKeysCursor cursor;
        cursor.index = firstRealKey();
        return cursor;
    }

    void moveCursor(AnimationCursor& baseCursor, float x) const final
    {
        auto& cursor = static_cast<AnimationKeysCursor&>(baseCursor);
        ORB_CHECK(getNumKeys() > 0);
        if (x == cursor.time && !hasFictiveKeys_)
            return;
        float a = x - cursor.time;
        if (a < 0.0f)
        {
            cursor.index = firstRealKey();
            cursor.localTime = 0.0f;
            cursor.time = 0.0f;
            a = x;
        }
        const std::uint32_t n = getNumKeys();
        while (cursor.index < n)
        {
            const Key& key = keys_[cursor.index];
            if (key.fictive)
            {
                cursor.localTime = 0.0f;
                cursor.time = length_;
                return;
            }
            // Each segment is left 0.001 s before its full length.
            const float e = (key.time - 0.001f) - cursor.localTime;
            if (e > a)
            {
                cursor.localTime += a;
                cursor.time += a;
                return;
            }
            a -= e;
            ++cursor.index;
            cursor.time += e;
            cursor.localTime = 0.0f;
        }
        cursor.index = n;
        cursor.localTime = 0.0f;
        cursor.time = length_;
    }

    // moveCursor and then getValue in one go, for the usual frame of a
    // linear key list: forward, within the segment between the two keys
    // around the cursor. False, having changed nothing, for any other move,
    // and where the full path would report something.
    bool moveWithinSegment(AnimationKeysPosition& cursor, float x, T& value) const
    {
        if constexpr (!AnimationValueTraits<T>::blendable)
            return false;
        else
        {
            const float a = x - cursor.time;
            const std::uint32_t index = cursor.index;
            if (!linear_ || !(a > 0.0f) || index == 0 || index >= keys_.size())
                return false;
            const Key& key = keys_[index];
            if (key.fictive || !((key.time - 0.001f) - cursor.localTime > a))
                return false;
            const float localTime = cursor.localTime + a;
            const float factor = key.time == 0.0f ? 1.0f : localTime / key.time;
            if (!(factor >= 0.0f && factor <= 1.0f))
                return false;
            cursor.localTime = localTime;
            cursor.time += a;
            value = AnimationValueTraits<T>::lerp(keys_[index - 1].value, key.value, factor);
            return true;
        }
    }

    bool startMemberState(AnimationMemberState& state) const override
    {
        if constexpr (!AnimationMemberState::fits<T>)
            return false;
        else
        {
            const AnimationKeysCursor start = startCursor();
            state.position = start;
            new (state.valueBytes) T(getValue(start));
            state.valueType = std::int8_t(AnimationValueTraits<T>::type);
            state.mover = AnimationMemberState::Keys;
            return true;
        }
    }

    void moveMemberState(AnimationMemberState& state, float t) const override { moveState(state, t); }

    // moveMemberState without the virtual call, for a state it started.
    [[gnu::always_inline]] void moveState(AnimationMemberState& state, float t) const
    {
        if constexpr (AnimationMemberState::fits<T>)
        {
            const float x = placeInLength(t, length_, state.looped, state.playing);
            T& value = state.value<T>();
            if (!moveWithinSegment(state.position, x, value))
                moveMemberAcrossKeys(state.position, x, value);
        }
    }

    T getValue(const AnimationCursor& cursor) const final
    {
        if (keys_.empty())
        {
            // No key whose value could be given.
            ORB_CHECK(getNumKeys() > 0);
            return AnimationValueTraits<T>::zero();
        }
        return interpolator_->computeValue(*this, static_cast<const AnimationKeysCursor&>(cursor));
    }

    void serialize(SerializeArchive& arc) override
    {
        serializePlainContainer(arc, keys_);
        arc % cyclic_ % length_;
        if (arc.isLoading())
        {
            hasFictiveKeys_ = false;
            for (const Key& key : keys_)
                hasFictiveKeys_ = hasFictiveKeys_ || key.fictive;
        }
    }

private:
    // Out of line, so that a move within a segment saves no registers.
    [[gnu::noinline]] void moveMemberAcrossKeys(AnimationKeysPosition& position, float x, T& value) const
    {
        AnimationKeysCursor cursor;
        static_cast<AnimationKeysPosition&>(cursor) = position;
        moveCursor(cursor, x);
        value = getValue(cursor);
        position = cursor;
    }

    std::uint32_t firstRealKey() const
    {
        std::uint32_t index = 0;
        while (index < getNumKeys() && keys_[index].fictive)
            ++index;
        return index;
    }

    std::vector<Key> keys_;
    bool cyclic_ = false;
    float length_ = 0.0f;
    bool hasFictiveKeys_ = false;
    bool linear_ = false;
    const AnimationKeysInterpolator<T>* interpolator_;
};

// The cursor of a key instance, as a base so that it is built before the
// instance reads it.
struct AnimationKeysInstCursor
{
    AnimationKeysCursor keysCursor;
};

// A playing key animation. It keeps its cursor, and since its animation is
// known to be keys, a time change walks the cursor and interpolates without
// virtual calls but the interpolator's, and within a linear segment without
// that one either.
template <class T>
class AnimationKeysInst final : private AnimationKeysInstCursor, public AnimationTypedInst<T>
{
public:
    explicit AnimationKeysInst(AnimationKeys<T>& keys)
        : AnimationKeysInstCursor{keys.startCursor()}, AnimationTypedInst<T>(keys, keysCursor), keys_(keys)
    {
    }

protected:
    void moveTo(float t) override
    {
        const float x = this->placeInLength(t, keys_.getLength());
        if (!keys_.moveWithinSegment(keysCursor, x, this->value()))
            moveAcrossKeys(x);
    }

private:
    // Out of line, so that a move within a segment saves no registers.
    [[gnu::noinline]] void moveAcrossKeys(float x)
    {
        keys_.moveCursor(keysCursor, x);
        this->setValue(keys_.getValue(keysCursor));
    }

    const AnimationKeys<T>& keys_; // kept alive by the base's reference
};

template <class T>
boost::intrusive_ptr<AnimationInst> AnimationKeys<T>::createInst()
{
    return new AnimationKeysInst<T>(*this);
}

// Holds the previous key's value until the cursor passes the next key.
template <class T>
class AnimationKeysInterpolatorConst final : public AnimationKeysInterpolator<T>
{
public:
    static const AnimationKeysInterpolatorConst& instance()
    {
        static const AnimationKeysInterpolatorConst interpolator;
        return interpolator;
    }

    T computeValue(const AnimationKeys<T>& keys, const AnimationKeysCursor& cursor) const override
    {
        const std::uint32_t i = cursor.index < keys.getNumKeys() ? cursor.index : keys.getNumKeys();
        if (i >= 1)
            return keys.getKey(i - 1).value;
        if (const auto* prev = keys.getPrevKey(0))
            return prev->value;
        return keys.getKey(0).value;
    }
};

// The segment's share of the way from the key before the cursor to the key
// it heads for; a segment of no length is passed at once.
template <class T>
float keySegmentFactor(const AnimationKeysKey<T>& next, const AnimationKeysCursor& cursor)
{
    const float factor = next.time == 0.0f ? 1.0f : cursor.localTime / next.time;
    ORB_CHECK(factor >= 0.f && factor <= 1.f);
    return factor;
}

template <class T>
class AnimationKeysInterpolatorLinear final : public AnimationKeysInterpolator<T>
{
public:
    static const AnimationKeysInterpolatorLinear& instance()
    {
        static const AnimationKeysInterpolatorLinear interpolator;
        return interpolator;
    }

    bool isLinear() const override { return true; }

    T computeValue(const AnimationKeys<T>& keys, const AnimationKeysCursor& cursor) const override
    {
        const auto* key0 = keys.getPrevKey(cursor.index);
        const auto* key1 = cursor.index < keys.getNumKeys() ? &keys.getKey(cursor.index) : nullptr;
        if (!key0 && !key1)
        {
            ORB_CHECK(key1);
            return AnimationValueTraits<T>::zero();
        }
        if (!key0)
            return key1->value;
        if (!key1)
            return key0->value;
        return AnimationValueTraits<T>::lerp(key0->value, key1->value, keySegmentFactor(*key1, cursor));
    }
};

template <class T>
class AnimationKeysInterpolatorCatmullRom final : public AnimationKeysInterpolator<T>
{
public:
    static const AnimationKeysInterpolatorCatmullRom& instance()
    {
        static const AnimationKeysInterpolatorCatmullRom interpolator;
        return interpolator;
    }

    T computeValue(const AnimationKeys<T>& keys, const AnimationKeysCursor& cursor) const override
    {
        const std::uint32_t index = cursor.index < keys.getNumKeys() ? cursor.index : keys.getNumKeys();
        const std::uint32_t k1 = keys.getPrevOrSameKeyIndex(index);
        const std::uint32_t k2 = keys.getNextOrSameKeyIndex(k1);
        const std::uint32_t k0 = keys.getPrevOrSameKeyIndex(k1);
        const std::uint32_t k3 = keys.getNextOrSameKeyIndex(k2);
        float t = 1.0f;
        if (keys.getKey(k2).time > 0.0f)
        {
            t = cursor.localTime / keys.getKey(k2).time;
            ORB_CHECK(t >= 0.0f && t <= 1.0f);
        }
        const T& p0 = keys.getKey(k0).value;
        const T& p1 = keys.getKey(k1).value;
        const T& p2 = keys.getKey(k2).value;
        const T& p3 = keys.getKey(k3).value;
        const float t2 = t * t;
        const float t3 = t2 * t;
        return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
               0.5f;
    }
};

// Key classes that scene archives store under their own type ids.
template <class T, SceneAnimationType TypeId>
class AnimationKeysStored : public AnimationKeys<T>
{
public:
    unsigned getTypeId() const override { return TypeId; }
};

using AnimationKeysVector3 = AnimationKeysStored<Vector3, SAT_KeysVector3>;
using AnimationKeysQuaternion = AnimationKeysStored<Quaternion, SAT_KeysQuaternion>;
using AnimationKeysFloat = AnimationKeysStored<float, SAT_KeysFloat>;
using AnimationKeysVector2 = AnimationKeysStored<Vector2, SAT_KeysVector2>;
using AnimationKeysVector4 = AnimationKeysStored<Vector4, SAT_KeysVector4>;
