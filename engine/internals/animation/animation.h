#pragma once

#include "engine/internals/animation/animation_member_state.h"

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"
#include "engine/internals/serialize/serializable.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

class AnimationInst;
class SerializeArchive;

// Type ids under which scene archives store animations.
enum SceneAnimationType : int
{
    SAT_Unknown = 0,
    SAT_KeysVector3 = 1,
    SAT_KeysQuaternion = 2,
    SAT_EulerSeparated = 3,
    SAT_KeysFloat = 4,
    SAT_Vec3Separated = 5,
    SAT_KeysVector2 = 6,
    SAT_KeysVector4 = 7,
};

// Where one playing use of an animation stands.
class AnimationCursor
{
public:
    virtual ~AnimationCursor() = default;
    virtual float getTime() const = 0;
};

// A cursor that only needs the time (constants and animation sets).
class AnimationCursorTime : public AnimationCursor
{
public:
    float getTime() const override { return time; }
    float time = 0.0f;
};

// A shared, read-only description of how one value changes over time. Each
// playing use has its own cursor inside an instance.
//
// Animations are shared between the set manager's preloading thread and the
// main thread, so their reference count is atomic (the overloads below are
// picked over the plain count of IntrusivePtrBase).
class Animation : public virtual IntrusivePtrBase, public Serializable
{
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    ~Animation() override = default;

    // The resource managers copy a reloaded resource into the object its
    // holders already have; only animation sets take anything over.
    Animation& operator=(const Animation& other) { return assign(other); }

    void serialize(SerializeArchive&) override {}
    virtual Animation& assign(const Animation&) { return *this; }
    virtual unsigned getTypeId() const { return SAT_Unknown; }
    virtual float getLength() const = 0;
    virtual void moveCursor(AnimationCursor& cursor, float time) const = 0;
    virtual AnimationCursor* createCursor() const = 0;
    virtual boost::intrusive_ptr<AnimationInst> createInst() = 0;
    // For an animation whose playing state fits a member state: puts it where
    // a new instance stands and returns true; false, for an instance, else.
    virtual bool startMemberState(AnimationMemberState&) const { return false; }
    // Moves a state so started to t, placed in the length as an instance
    // does, and works out its value.
    virtual void moveMemberState(AnimationMemberState&, float) const {}
    virtual void preloadResources() {}
    virtual void releaseResources() {}
    // The AnimationValueType of the values it yields; -1 for none.
    virtual int getValueType() const { return -1; }
    // Nothing to evaluate, as keys without any key: readers refuse it.
    virtual bool isEmpty() const { return false; }

private:
    friend void intrusive_ptr_add_ref(Animation* animation);
    friend void intrusive_ptr_release(Animation* animation);

    std::atomic<int> sharedRefs_{0};
};

inline void intrusive_ptr_add_ref(Animation* animation)
{
    animation->sharedRefs_.fetch_add(1, std::memory_order_relaxed);
}

inline void intrusive_ptr_release(Animation* animation)
{
    if (animation->sharedRefs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete animation;
}

using AnimationPtr = boost::intrusive_ptr<Animation>;
