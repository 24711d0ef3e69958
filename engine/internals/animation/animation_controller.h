#pragma once

#include "engine/internals/animation/animation_set.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The animation sets bound to one node, each a playing instance with a
// weight. Once a frame it advances them and writes their mixed values into
// the node: the base layer (priority 0) into the property itself, the other
// priorities into its animation addition, in ascending order.
template <class Node>
class AnimationController
{
public:
    using Set = AnimationSet<Node>;
    using SetInst = AnimationSetInst<Node>;
    using SetInstPtr = boost::intrusive_ptr<SetInst>;
    using Applier = AnimationApplier<Node>;

    struct Entry
    {
        bool enabled = true;
        SetInstPtr instance;
        float weight = 1.0f;

        // The instance's state in the pool, found once and kept beside the
        // instance it was found for, so that an update reaches it without
        // visiting the instance; a replaced instance is looked up again.
        typename SetInst::State& state()
        {
            if (stateOf_ != instance.get())
            {
                state_ = &instance->getState();
                stateOf_ = instance.get();
            }
            return *state_;
        }

    private:
        typename SetInst::State* state_ = nullptr;
        const SetInst* stateOf_ = nullptr;
    };
    // An empty slot held a set that was removed; the next update erases it.
    using Slot = std::optional<Entry>;
    // The usual node has one set: its slot lives in the controller, so an
    // update reaches the instance without a separate array.
    using Slots = boost::container::small_vector<Slot, 1>;

    explicit AnimationController(Node& owner) : owner_(&owner) {}
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    // Takes the source's sets, each as a new stopped instance on the new
    // owner, found under the source instance's name.
    void copy(const AnimationController& source, Node& newOwner)
    {
        owner_ = &newOwner;
        enabled_ = source.enabled_;
        slots_ = source.slots_;
        for (Slot& slot : slots_)
        {
            if (!slot)
                continue;
            const SetInst& original = *slot->instance;
            slot->instance = original.getSet().createInst(newOwner, nullptr);
            slot->instance->setAlias(original.getName());
        }
    }

    void addAnimationSet(const SetInstPtr& instance, float weight)
    {
        ORB_CHECK(instance);
        if (!instance)
            return;
        Entry entry;
        entry.instance = instance;
        entry.weight = weight;
        slots_.push_back(std::move(entry));
    }

    // Starts the set where its time stands; looped is kept when not given.
    void playAnimationSet(const Set* animationSet, std::optional<bool> looped, bool forward = true)
    {
        Entry* set = findAnimationSet(animationSet);
        ORB_CHECK(set);
        if (set)
            play(*set, looped, forward);
    }

    bool playAnimationSet(const CrcString& name, std::optional<bool> looped, bool forward = true)
    {
        Entry* entry = findAnimationSet(name);
        if (entry)
            play(*entry, looped, forward);
        return entry != nullptr;
    }

    void stopAnimationSet(const Set* animationSet)
    {
        Entry* set = findAnimationSet(animationSet);
        ORB_CHECK(set);
        if (set)
            set->instance->setPlaying(false);
    }

    // Sets the time (clamped, or wrapped when looping); the members' values
    // follow at once.
    void rewindAnimationSet(const Set* animationSet, float time)
    {
        Entry* set = findAnimationSet(animationSet);
        ORB_CHECK(set);
        if (set)
            set->instance->setTime(time);
    }

    // Sets the time and writes that set's values into the node now.
    void evaluateAnimation(const Set* animationSet, float time)
    {
        Entry* set = findAnimationSet(animationSet);
        ORB_CHECK(set);
        if (!set)
            return;
        set->instance->setTime(time);
        MixingTable& table = threadTable();
        gather(table, *set);
        applyMixed(table);
    }

    void removeAnimationSet(const Set* animationSet)
    {
        for (Slot& slot : slots_)
            if (slot && &slot->instance->getSet() == animationSet)
            {
                slot.reset();
                return;
            }
        ORB_NOENTRY();
    }

    void removeAllAnimationSets() { slots_.clear(); }

    Entry* findAnimationSet(const Set* animationSet)
    {
        for (Slot& slot : slots_)
            if (slot && &slot->instance->getSet() == animationSet)
                return &*slot;
        return nullptr;
    }

    Entry* findAnimationSet(const CrcString& name)
    {
        for (Slot& slot : slots_)
            if (slot && slot->instance->getName().crc == name.crc)
                return &*slot;
        return nullptr;
    }

    // A finish notice may destroy its source: release its instance, remove
    // sets, delete its listener. The instance keeps itself alive while it
    // notifies and the walk skips emptied slots. The owner is not to be
    // deleted from inside: it is marked and deleted by its scene later.
    void update(float dt)
    {
        if (!enabled_)
            return;
        // The usual node: one set, moved and applied in one walk of its
        // state in the pool.
        if (slots_.size() == 1 && slots_[0] && slots_[0]->enabled)
        {
            Entry& entry = *slots_[0];
            if (SetInst::updateAndApplyAlone(entry.state(), dt, *owner_, entry.weight) ||
                entry.instance->updateAndApplyAlone(dt, *owner_, entry.weight))
                return;
        }
        // Sets added by callbacks wait for the next update; removed ones only
        // empty their slots, and a cleared list ends the walk.
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count && i < slots_.size(); ++i)
            if (slots_[i])
                slots_[i]->instance->update(dt);
        for (std::size_t i = slots_.size(); i-- > 0;)
            if (!slots_[i])
                slots_.erase(slots_.begin() + std::ptrdiff_t(i));
        if (slots_.empty() || applyAlone())
            return;
        MixingTable& table = threadTable();
        for (Slot& slot : slots_)
            if (slot->enabled)
                gather(table, *slot);
        applyMixed(table);
    }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    Node& getOwner() const { return *owner_; }
    Slots& getSlots() { return slots_; }
    const Slots& getSlots() const { return slots_; }

private:
    // Mixers by applier and ascending priority, one table per thread, kept
    // until the process ends and reused by every node. A node uses a handful
    // of pairs, so the table is a short vector kept in that order.
    struct MixingTable
    {
        struct Entry
        {
            const Applier* applier;
            std::uint32_t priority;
            std::unique_ptr<AnimationMixer> mixer;
        };

        AnimationMixer& mixerFor(const Applier* applier, std::uint32_t priority)
        {
            auto it = mixers.begin();
            for (; it != mixers.end(); ++it)
            {
                if (it->applier == applier && it->priority == priority)
                    return *it->mixer;
                if (std::less<const Applier*>()(applier, it->applier) ||
                    (it->applier == applier && priority < it->priority))
                    break;
            }
            return *mixers
                        .insert(it, Entry{applier, priority, std::unique_ptr<AnimationMixer>(applier->createMixer())})
                        ->mixer;
        }

        std::vector<Entry> mixers;
    };

    static MixingTable& threadTable()
    {
        thread_local MixingTable* table = nullptr;
        if (!table)
        {
            static std::mutex tablesMutex;
            static std::map<std::thread::id, std::unique_ptr<MixingTable>> tables;
            const std::lock_guard<std::mutex> lock(tablesMutex);
            std::unique_ptr<MixingTable>& found = tables[std::this_thread::get_id()];
            if (!found)
                found = std::make_unique<MixingTable>();
            table = found.get();
        }
        return *table;
    }

    static void play(Entry& entry, std::optional<bool> looped, bool forward)
    {
        entry.enabled = true;
        if (looped)
            entry.instance->setLooped(*looped);
        entry.instance->setForward(forward);
        entry.instance->setPlaying(true);
    }

    static void gather(MixingTable& table, Entry& entry)
    {
        SetInst& instance = *entry.instance;
        instance.synchronize();
        const Set& set = instance.getSet();
        for (std::uint32_t k = 0; k < set.getNumAnimations(); ++k)
        {
            const typename Set::Member& member = set.getMember(k);
            const AnimationValueRef value = instance.getMemberValue(k);
            if (!member.applier || !value.value)
                continue;
            table.mixerFor(member.applier, member.priority).addAnimation(member.weight * entry.weight, value);
        }
    }

    // With one enabled set whose members each have an applier and priority
    // of their own, every mixer would hold a single value: the members are
    // applied straight, in the order of the mixers. False, having done
    // nothing, when mixing is needed.
    bool applyAlone()
    {
        const Entry* alone = nullptr;
        for (const Slot& slot : slots_)
            if (slot->enabled)
            {
                if (alone)
                    return false;
                alone = &*slot;
            }
        if (!alone)
            return true;
        if (!alone->instance->getSet().hasDistinctMixingTargets())
            return false;
        alone->instance->applyAlone(*owner_, alone->weight, false);
        return true;
    }

    // Mixers are left empty, holding no values until the next frame.
    void applyMixed(MixingTable& table)
    {
        for (typename MixingTable::Entry& entry : table.mixers)
            if (!entry.mixer->isEmpty())
            {
                entry.applier->apply(*owner_, *entry.mixer, entry.priority == 0);
                entry.mixer->reset();
            }
    }

    Slots slots_;
    Node* owner_;
    bool enabled_ = true;
};
