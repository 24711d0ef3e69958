#pragma once

#include "animation/animation_applier.h"
#include "animation/animation_inst.h"
#include "animation/animation_keys.h"
#include "animation/animation_separated.h"

#include "callback/callback.h"
#include "logger/logger.h"
#include "serialize/serialize_archive.h"
#include "serialize/serialize_utils.h"
#include "tinyxml_ext/crc_string.h"

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

template <class Node>
class AnimationSetInst;

// Told when a set instance finishes or goes while it still plays. A handler
// may drop the last hold on the instance, deleting itself with it: the
// instance lives until the notice returns.
template <class Node>
class AnimationSetCallback : public Callback<AnimationSetCallback<Node>>
{
public:
    virtual void onAnimationFinished(AnimationSetInst<Node>& instance, Node& node) = 0;
    virtual void onAnimationInterrupted(AnimationSetInst<Node>&, Node&) {}
};

// A named list of animations, each bound to one node property through an
// applier, with a start offset, a priority, a weight and a loop flag.
template <class Node>
class AnimationSet : public Animation
{
public:
    using uint = unsigned;
    using Applier = AnimationApplier<Node>;

    struct Member
    {
        float start = 0.0f;
        std::uint32_t priority = 0;
        float weight = 1.0f;
        bool looped = false;
        const Applier* applier = nullptr;
        AnimationPtr animation;

        // Only members with both an applier and an animation of its value
        // type are played.
        bool isPlayable() const { return applier && animation; }
    };

    explicit AnimationSet(const CrcString& name) : name_(name) {}
    // A reload copies the new set into the object holders already have.
    AnimationSet& operator=(const AnimationSet& other)
    {
        assign(other);
        return *this;
    }

    const CrcString& getName() const { return name_; }
    bool isLooped() const { return looped_; }
    void setLooped(bool looped) { looped_ = looped; }
    std::uint32_t getRevision() const { return revision_; }

    // A member whose animation yields another type than its applier takes is
    // left out.
    void addAnimation(const AnimationPtr& animation, std::uint32_t priority, bool looped, float start, float weight,
                      const Applier* applier)
    {
        if (animation && applier && animation->getValueType() != applier->getValueType()) {
            ORB_LOG_ERROR("AnimationSet \"%s\": an animation does not fit its applier; left out", name_.text.c_str());
            return;
        }
        animations_.push_back({start, priority, weight, looped, applier, animation});
        updateLength();
        sortMixingTargets();
        ++revision_;
    }

    std::uint32_t getNumAnimations() const { return std::uint32_t(animations_.size()); }
    const std::vector<Member>& getMembers() const { return animations_; }
    // The playable members by applier and then priority: the order in which
    // a controller applies its mixers.
    const std::vector<std::uint32_t>& getMixingOrder() const { return mixingOrder_; }
    // No two of those members share an applier and a priority.
    bool hasDistinctMixingTargets() const { return distinctMixingTargets_; }
    // An index past the members is reported and gives an empty member.
    const Member& getMember(std::uint32_t animationIndex) const
    {
        ORB_CHECK(animationIndex < (uint)animations_.size());
        static const Member none;
        return animationIndex < animations_.size() ? animations_[animationIndex] : none;
    }
    Animation* getAnimation(std::uint32_t k) const { return getMember(k).animation.get(); }
    float getAnimationStartTime(std::uint32_t k) const { return getMember(k).start; }
    std::uint32_t getAnimationPriority(std::uint32_t k) const { return getMember(k).priority; }
    float getAnimationWeight(std::uint32_t k) const { return getMember(k).weight; }
    const Applier* getAnimationApplier(std::uint32_t k) const { return getMember(k).applier; }
    bool isAnimationLooped(std::uint32_t k) const { return getMember(k).looped; }

    boost::intrusive_ptr<AnimationSetInst<Node>> createInst(Node& node, AnimationSetCallback<Node>* callback)
    {
        auto* instance = new AnimationSetInst<Node>(*this, node, callback);
        instance->setLooped(looped_);
        return instance;
    }

    // Set instances are made only with a node.
    boost::intrusive_ptr<AnimationInst> createInst() override
    {
        ORB_NOENTRY();
        return nullptr;
    }

    // Takes over a reloaded set. The revision moves past every earlier one,
    // so instances rebuild their children for the new members.
    Animation& assign(const Animation& other) override
    {
        const auto* set = dynamic_cast<const AnimationSet*>(&other);
        if (!set || set == this)
            return *this;
        name_ = set->name_;
        animations_ = set->animations_;
        looped_ = set->looped_;
        length_ = set->length_;
        mixingOrder_ = set->mixingOrder_;
        distinctMixingTargets_ = set->distinctMixingTargets_;
        revision_ = std::max(revision_, set->revision_) + 1;
        return *this;
    }

    float getLength() const final { return length_; }
    void moveCursor(AnimationCursor& cursor, float time) const final
    {
        static_cast<AnimationCursorTime&>(cursor).time = time;
    }
    AnimationCursor* createCursor() const final { return new AnimationCursorTime; }

    void preloadResources() override
    {
        for (Member& member : animations_)
            if (member.animation)
                member.animation->preloadResources();
    }

    void releaseResources() override
    {
        for (Member& member : animations_)
            if (member.animation)
                member.animation->releaseResources();
    }

    // The applier stored under an archive id; none in a plain set.
    virtual const Applier* createApplier(int) const { return nullptr; }

    void serialize(SerializeArchive& arc) override
    {
        arc % name_;
        std::uint32_t count = std::uint32_t(animations_.size());
        arc % count;
        if (arc.isLoading()) {
            // Each member takes several values: a larger count is damage.
            if (count > arc.maxValuesLeft()) {
                ORB_LOG_ERROR("AnimationSet: %u members stored, more than the data can hold", count);
                throw SerializeUtils::Exception();
            }
            animations_.assign(count, Member{});
        }
        for (Member& member : animations_)
            serializeMember(arc, member);
        arc % looped_ % length_ % revision_;
        if (arc.isLoading())
            sortMixingTargets();
    }

private:
    void updateLength()
    {
        float length = 0.0f;
        for (const Member& member : animations_)
            if (member.animation)
                length = std::max(length, member.start + member.animation->getLength());
        length_ = length;
    }

    void sortMixingTargets()
    {
        const auto target = [this](std::uint32_t k) {
            return std::pair(animations_[k].applier, animations_[k].priority);
        };
        const auto before = [&](std::uint32_t a, std::uint32_t b) {
            const auto [applierA, priorityA] = target(a);
            const auto [applierB, priorityB] = target(b);
            return std::less<const Applier*>()(applierA, applierB) || (applierA == applierB && priorityA < priorityB);
        };
        mixingOrder_.clear();
        for (std::uint32_t k = 0; k < animations_.size(); ++k)
            if (animations_[k].isPlayable())
                mixingOrder_.push_back(k);
        std::stable_sort(mixingOrder_.begin(), mixingOrder_.end(), before);
        const auto sameTarget = [&](std::uint32_t a, std::uint32_t b) { return target(a) == target(b); };
        distinctMixingTargets_ =
            std::adjacent_find(mixingOrder_.begin(), mixingOrder_.end(), sameTarget) == mixingOrder_.end();
    }

    static bool hasBody(int typeId)
    {
        return typeId == SAT_KeysVector3 || typeId == SAT_KeysQuaternion || typeId == SAT_EulerSeparated ||
               typeId == SAT_Vec3Separated || typeId == SAT_KeysVector2 || typeId == SAT_KeysVector4;
    }

    static AnimationPtr createStored(int typeId)
    {
        switch (typeId) {
        case SAT_KeysVector3:
            return withLinear(new AnimationKeysVector3);
        case SAT_KeysQuaternion:
            return withLinear(new AnimationKeysQuaternion);
        case SAT_KeysVector2:
            return withLinear(new AnimationKeysVector2);
        case SAT_KeysVector4:
            return withLinear(new AnimationKeysVector4);
        case SAT_EulerSeparated:
            return new AnimationEulerSeparated;
        case SAT_Vec3Separated:
            return new AnimationVec3Separated;
        default:
            return nullptr;
        }
    }

    template <class Keys>
    static AnimationPtr withLinear(Keys* keys)
    {
        keys->setInterpolator(AnimationKeysInterpolatorLinear<typename Keys::ValueType>::instance());
        return keys;
    }

    void serializeMember(SerializeArchive& arc, Member& member)
    {
        arc % member.start % member.priority % member.weight % member.looped;
        int applier = member.applier ? member.applier->getId() : int(SAA_Unknown);
        int animation = member.animation ? int(member.animation->getTypeId()) : int(SAT_Unknown);
        arc % applier % animation;
        if (arc.isSaving()) {
            ORB_CHECK(applier != SAA_Unknown);
            ORB_CHECK(animation != SAT_Unknown);
            if (hasBody(animation))
                arc % static_cast<Serializable&>(*member.animation);
            return;
        }
        member.applier = applier == SAA_Unknown ? nullptr : createApplier(applier);
        ORB_CHECK(applier != SAA_Unknown);
        ORB_CHECK(animation != SAT_Unknown);
        member.animation = createStored(animation);
        if (member.animation)
            arc % static_cast<Serializable&>(*member.animation);
        // It would fail a check at every frame it plays.
        if (member.animation && member.animation->isEmpty()) {
            ORB_LOG_ERROR("AnimationSet \"%s\": a stored key animation has 0 keys; left out", name_.text.c_str());
            member.animation = nullptr;
        }
        if (member.animation && member.applier && member.animation->getValueType() != member.applier->getValueType()) {
            ORB_LOG_ERROR("AnimationSet \"%s\": a stored animation does not fit its applier; left out",
                          name_.text.c_str());
            member.animation = nullptr;
        }
    }

    CrcString name_;
    std::vector<Member> animations_;
    bool looped_ = false;
    float length_ = 0.0f;
    std::uint32_t revision_ = 0;
    std::vector<std::uint32_t> mixingOrder_;
    bool distinctMixingTargets_ = true;
};

// A set playing on one node: one child instance per member, the set's time
// turned into each member's time, and the finish notification.
// The cursor of a set instance, as a base so that it is built first.
struct AnimationSetInstCursor
{
    AnimationCursorTime setCursor;
};

template <class Node>
class AnimationSetInst final : private AnimationSetInstCursor, public AnimationInst
{
public:
    using Set = AnimationSet<Node>;
    using SetCallback = AnimationSetCallback<Node>;

    AnimationSetInst(Set& set, Node& node, SetCallback* callback)
        : AnimationInst(set, setCursor), set_(&set), node_(&node)
    {
        if (callback)
            callbacks_.add(*callback);
        synchronize();
    }

    ~AnimationSetInst() override
    {
        if (isPlaying())
            callbacks_.processCallbacks(&SetCallback::onAnimationInterrupted, *this, *node_);
        set_->releaseResources();
    }

    void update(float dt) override
    {
        if (finishPending_) {
            finishPending_ = false;
            const boost::intrusive_ptr<AnimationSetInst> keepAlive(this);
            callbacks_.processCallbacks(&SetCallback::onAnimationFinished, *this, *node_);
            return;
        }
        const bool wasPlaying = isPlaying();
        AnimationInst::update(dt);
        if (wasPlaying && !isPlaying())
            finishPending_ = true;
    }

    // What a controller's update does with this set alone, in one walk of
    // the members: the update, then each member applied by itself. Each
    // member is moved and at once applied, which leaves the node as moving
    // all first does: neither step reads what the other writes. False,
    // having done nothing, when a finish notice is due or members share a
    // target. Inlined, with the member walk below, into the controller's
    // update: the usual node then saves and restores registers once.
    [[gnu::always_inline]] bool updateAndApplyAlone(float dt, Node& node, float weight)
    {
        if (finishPending_ || !set_->hasDistinctMixingTargets())
            return false;
        // The member instances lie apart in memory: asked for at once, their
        // cache misses overlap instead of following one another.
        for (const AnimationInstPtr& child : children_)
            __builtin_prefetch(child.get());
        const bool wasPlaying = isPlaying();
        if (wasPlaying)
            moveCursorTo(timeAfter(setCursor.time, dt));
        applyAlone(node, weight, wasPlaying);
        if (wasPlaying && !isPlaying())
            finishPending_ = true;
        return true;
    }

    // Each member applied by itself into the node, in the order of the
    // mixers, for a set whose members have distinct targets; moveMembers
    // first gives each member's instance the set's time.
    [[gnu::always_inline]] void applyAlone(Node& node, float weight, bool moveMembers)
    {
        synchronize();
        const float time = setCursor.time;
        const std::vector<typename Set::Member>& members = set_->getMembers();
        // Synchronised: one child, or null, for each member.
        for (const std::uint32_t k : set_->getMixingOrder())
            if (AnimationInst* child = children_[k].get()) {
                const typename Set::Member& member = members[k];
                if (moveMembers)
                    child->setTime(time - member.start);
                member.applier->applyAlone(node, *child, member.weight * weight, member.priority == 0);
            }
    }

    // Rebuilds the children when the set changed since they were built.
    void synchronize()
    {
        if (!synchronized_ || revision_ != set_->getRevision())
            rebuildChildren();
    }

    const CrcString& getName() const { return alias_ ? *alias_ : set_->getName(); }
    void setAlias(const CrcString& alias) { alias_ = alias; }
    const std::optional<CrcString>& getAlias() const { return alias_; }

    Set& getSet() const { return *set_; }
    Node& getNode() const { return *node_; }
    // Null for a member that cannot be played.
    AnimationInst* getChild(std::uint32_t k) const { return k < children_.size() ? children_[k].get() : nullptr; }
    std::uint32_t getNumChildren() const { return std::uint32_t(children_.size()); }
    bool isFinishPending() const { return finishPending_; }
    CallbackSystem<SetCallback>& getCallbacks() { return callbacks_; }

protected:
    // Without virtual calls: the set's time functions and this class are final.
    void moveTo(float t) override
    {
        moveCursorTo(t);
        updateValue();
    }

    void updateValue() override
    {
        synchronize();
        const float time = setCursor.time;
        // Synchronised: one child, or null, for each member.
        const std::vector<typename Set::Member>& members = set_->getMembers();
        for (std::uint32_t k = 0; k < children_.size(); ++k)
            if (children_[k])
                children_[k]->setTime(time - members[k].start);
    }

private:
    void moveCursorTo(float t) { set_->moveCursor(setCursor, placeInLength(t, set_->getLength())); }

    void rebuildChildren()
    {
        children_.clear();
        const std::uint32_t count = set_->getNumAnimations();
        children_.reserve(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const typename Set::Member& member = set_->getMember(k);
            AnimationInstPtr child = member.isPlayable() ? member.animation->createInst() : nullptr;
            if (child)
                child->setLooped(member.looped);
            children_.push_back(std::move(child));
        }
        revision_ = set_->getRevision();
        synchronized_ = true;
    }

    boost::intrusive_ptr<Set> set_;
    // Held in the instance for the usual few members: every update reads
    // them, and a separate array would cost each node one more cache miss.
    boost::container::small_vector<AnimationInstPtr, 4> children_;
    std::uint32_t revision_ = 0;
    bool synchronized_ = false;
    bool finishPending_ = false; // beside what every update reads
    CallbackSystem<SetCallback> callbacks_;
    std::optional<CrcString> alias_;
    Node* node_;
};
