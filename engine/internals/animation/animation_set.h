#pragma once

#include "engine/internals/animation/animation_applier.h"
#include "engine/internals/animation/animation_inst.h"
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_separated.h"
#include "engine/internals/animation/animation_state_pool.h"

#include "engine/internals/callback/callback.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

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
        if (animation && applier && animation->getValueType() != applier->getValueType())
        {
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
        if (arc.isLoading())
        {
            // Each member takes several values: a larger count is damage.
            if (count > arc.maxValuesLeft())
            {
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
        switch (typeId)
        {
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
        if (arc.isSaving())
        {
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
        if (member.animation && member.animation->isEmpty())
        {
            ORB_LOG_ERROR("AnimationSet \"%s\": a stored key animation has 0 keys; left out", name_.text.c_str());
            member.animation = nullptr;
        }
        if (member.animation && member.applier && member.animation->getValueType() != member.applier->getValueType())
        {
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

// The per-frame state of a set instance, at the head of its run in the
// animation state pool; the states of its members follow it there.
template <class Node>
struct AnimationSetState
{
    AnimationMemberState* members()
    {
        std::byte* next = reinterpret_cast<std::byte*>(this) + AnimationStatePool::blockSize;
        return reinterpret_cast<AnimationMemberState*>(next);
    }

    float time = 0.0f;
    // The set's revision the members were built for.
    std::uint32_t revision = 0;
    AnimationSet<Node>* set; // held by the instance
    AnimationPlayFlags flags;
    bool finishPending = false;
    // Every member's state follows in the run, and every playable member is
    // held there: an update needs nothing of the instance.
    bool pooledOnly = false;
};

static_assert(sizeof(AnimationSetState<int>) <= AnimationStatePool::blockSize, "one pool block a set");

// The run of a set instance in the pool and the cursor that reads its time,
// as a base so that they are there before the instance is built on them.
template <class Node>
class AnimationSetInstRun
{
protected:
    struct TimeCursor final : AnimationCursor
    {
        float getTime() const override { return *time; }
        const float* time;
    };

    explicit AnimationSetInstRun(AnimationSet<Node>& set)
    {
        // Members past one chunk keep their states apart from the run.
        const std::uint32_t members = set.getNumAnimations();
        const std::uint32_t blocks = members < AnimationStatePool::blocksPerChunk ? members + 1 : 1;
        run_ = AnimationStatePool::instance().take(blocks);
        state_ = new (run_.memory) AnimationSetState<Node>{};
        state_->set = &set;
        for (std::uint32_t k = 0; k + 1 < blocks; ++k)
            new (state_->members() + k) AnimationMemberState{};
        cursor_.time = &state_->time;
    }
    ~AnimationSetInstRun() { AnimationStatePool::instance().give(run_); }

    std::uint32_t roomInRun() const { return run_.count - 1; }

    AnimationStatePool::Run run_;
    AnimationSetState<Node>* state_;
    TimeCursor cursor_;
};

// A set playing on one node: the set's time turned into each member's time,
// and the finish notification. Members of plain small values play in member
// states beside the set's own in the pool; any other has an instance.
template <class Node>
class AnimationSetInst final : private AnimationSetInstRun<Node>, public AnimationInst
{
    using Run = AnimationSetInstRun<Node>;
    using Run::cursor_;
    using Run::state_;

public:
    using Set = AnimationSet<Node>;
    using SetCallback = AnimationSetCallback<Node>;
    using State = AnimationSetState<Node>;

    AnimationSetInst(Set& set, Node& node, SetCallback* callback)
        : Run(set), AnimationInst(set, cursor_, state_->flags), set_(&set), node_(&node)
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
        if (state_->finishPending)
        {
            state_->finishPending = false;
            const boost::intrusive_ptr<AnimationSetInst> keepAlive(this);
            callbacks_.processCallbacks(&SetCallback::onAnimationFinished, *this, *node_);
            return;
        }
        const bool wasPlaying = isPlaying();
        AnimationInst::update(dt);
        if (wasPlaying && !isPlaying())
            state_->finishPending = true;
    }

    // What a controller's update does with this set alone, in one walk of
    // the members: the update, then each member applied by itself. Each
    // member is moved and at once applied, which leaves the node as moving
    // all first does: neither step reads what the other writes. It reads
    // and writes only the state in the pool, never the instance. False,
    // having done nothing, when the instance is wanted: a finish notice is
    // due, members share a target, the set changed or a member has an
    // instance of its own. Inlined into the controller's update: the usual
    // node then saves and restores registers once.
    [[gnu::always_inline]] static bool updateAndApplyAlone(State& state, float dt, Node& node, float weight)
    {
        const Set& set = *state.set;
        if (state.finishPending || !state.pooledOnly || state.revision != set.getRevision() ||
            !set.hasDistinctMixingTargets())
            return false;
        AnimationPlayFlags& flags = state.flags;
        const bool wasPlaying = flags.playing;
        if (wasPlaying)
        {
            const float time = flags.forward ? state.time + dt : state.time - dt;
            state.time = ::placeInLength(time, set.getLength(), flags.looped, flags.playing);
        }
        const float time = state.time;
        AnimationMemberState* members = state.members();
        const std::vector<typename Set::Member>& definitions = set.getMembers();
        for (const std::uint32_t k : set.getMixingOrder())
        {
            const typename Set::Member& member = definitions[k];
            AnimationMemberState& memberState = members[k];
            if (wasPlaying)
                member.applier->moveAndApplyAlone(node, *member.animation, memberState, time - member.start,
                                                  member.weight * weight, member.priority == 0);
            else
                member.applier->applyAlone(node, memberState.valueRef(), member.weight * weight, member.priority == 0);
        }
        if (wasPlaying && !flags.playing)
            state.finishPending = true;
        return true;
    }

    // The same through the instance, which also synchronises and plays
    // members that have instances; false only when a finish notice is due
    // or members share a target.
    bool updateAndApplyAlone(float dt, Node& node, float weight)
    {
        if (state_->finishPending || !set_->hasDistinctMixingTargets())
            return false;
        const bool wasPlaying = isPlaying();
        if (wasPlaying)
            moveCursorTo(timeAfter(state_->time, dt));
        applyAlone(node, weight, wasPlaying);
        if (wasPlaying && !isPlaying())
            state_->finishPending = true;
        return true;
    }

    // Each member applied by itself into the node, in the order of the
    // mixers, for a set whose members have distinct targets; moveMembers
    // first gives each member the set's time.
    void applyAlone(Node& node, float weight, bool moveMembers)
    {
        synchronize();
        const float time = state_->time;
        const std::vector<typename Set::Member>& members = set_->getMembers();
        for (const std::uint32_t k : set_->getMixingOrder())
        {
            const typename Set::Member& member = members[k];
            if (moveMembers)
                moveMember(k, time - member.start);
            const AnimationValueRef value = getMemberValue(k);
            if (value.value)
                member.applier->applyAlone(node, value, member.weight * weight, member.priority == 0);
        }
    }

    // Rebuilds the members when the set changed since they were built.
    void synchronize()
    {
        if (!synchronized_ || state_->revision != set_->getRevision())
            rebuildMembers();
    }

    const CrcString& getName() const { return alias_ ? *alias_ : set_->getName(); }
    void setAlias(const CrcString& alias) { alias_ = alias; }

    Set& getSet() const { return *set_; }
    Node& getNode() const { return *node_; }
    State& getState() const { return *state_; }
    // Members as built at the last synchronisation.
    std::uint32_t getNumChildren() const { return memberCount_; }
    // Member k's time; 0 for a member that cannot be played.
    float getMemberTime(std::uint32_t k) const
    {
        if (k >= memberCount_)
            return 0.0f;
        if (members_[k].isPooled())
            return members_[k].position.time;
        const AnimationInst* child = childAt(k);
        return child ? child->getTime() : 0.0f;
    }
    // Member k's current value; none for a member that cannot be played.
    AnimationValueRef getMemberValue(std::uint32_t k) const
    {
        if (k >= memberCount_)
            return {};
        if (members_[k].isPooled())
            return members_[k].valueRef();
        const AnimationInst* child = childAt(k);
        return child ? AnimationValueRef{child->getValueType(), child->getValueData()} : AnimationValueRef{};
    }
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
        const float time = state_->time;
        const std::vector<typename Set::Member>& members = set_->getMembers();
        for (std::uint32_t k = 0; k < memberCount_; ++k)
            moveMember(k, time - members[k].start);
    }

private:
    void moveCursorTo(float t) { state_->time = placeInLength(t, set_->getLength()); }

    AnimationInst* childAt(std::uint32_t k) const { return k < children_.size() ? children_[k].get() : nullptr; }

    void moveMember(std::uint32_t k, float t)
    {
        if (members_[k].isPooled())
            set_->getMembers()[k].animation->moveMemberState(members_[k], t);
        else if (AnimationInst* child = childAt(k))
            child->setTime(t);
    }

    void rebuildMembers()
    {
        children_.clear();
        const std::uint32_t count = set_->getNumAnimations();
        const bool inRun = count <= Run::roomInRun();
        if (inRun)
        {
            spill_.clear();
            members_ = state_->members();
        }
        else
        {
            spill_.assign(count, AnimationMemberState{});
            members_ = spill_.data();
        }
        bool pooledOnly = inRun;
        for (std::uint32_t k = 0; k < count; ++k)
        {
            AnimationMemberState& memberState = members_[k];
            memberState = AnimationMemberState{};
            const typename Set::Member& member = set_->getMember(k);
            if (!member.isPlayable())
                continue;
            memberState.looped = member.looped;
            if (member.animation->startMemberState(memberState))
                continue;
            pooledOnly = false;
            children_.resize(count);
            children_[k] = member.animation->createInst();
            if (children_[k])
                children_[k]->setLooped(member.looped);
        }
        memberCount_ = count;
        state_->revision = set_->getRevision();
        state_->pooledOnly = pooledOnly;
        synchronized_ = true;
    }

    boost::intrusive_ptr<Set> set_;
    AnimationMemberState* members_ = nullptr;
    std::uint32_t memberCount_ = 0;
    bool synchronized_ = false;
    // Instances of members that have no member state, by member; empty when none has.
    std::vector<AnimationInstPtr> children_;
    // Member states when more members came than the run holds.
    std::vector<AnimationMemberState> spill_;
    CallbackSystem<SetCallback> callbacks_;
    std::optional<CrcString> alias_;
    Node* node_;
};
