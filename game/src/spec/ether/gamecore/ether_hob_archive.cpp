/*
 * Saves and restores the round's object list, the new-object delay and the shared speed
 * multiplier. The list keeps searchable objects ahead of garbage ones, each group behind its own
 * count, which tells a load which class to build. Loading rebuilds the list first, reads the two
 * shared values, and then repairs what was read against the present configuration, so cfg_ must be
 * set before a load.
 */
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/serialize_utils.h"
#include "game/src/spec/ether/gamecore/ether_hob_garbage_object.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"

#include <algorithm>
#include <cmath>

namespace Gamecore
{
namespace
{
// A stored count must fit in what is left of the archive.
std::uint32_t loadCount(SerializeArchive& arc)
{
    std::uint32_t count = 0;
    arc % count;
    // Refusing the count here keeps a bad one, such as 4000000000, from building objects until the
    // data runs out.
    if (count > arc.maxValuesLeft())
    {
        ORB_LOG_ERROR("Serialize: %u objects stored, but the data can hold at most %llu", count,
                      static_cast<unsigned long long>(arc.maxValuesLeft()));
        throw SerializeUtils::Exception();
    }
    return count;
}

// The rate is today's configuration's; a value that is no number starts
// over at rest, and the direction is recomputed from what was read.
void fitChanger(ValueChanger<Vector1>& changer, float rate)
{
    // One bad half resets both: a NaN target with a current of 0.5 gives 1 and 1.
    if (!std::isfinite(changer.current_.x) || !std::isfinite(changer.target_.x))
        changer.init(Vector1(1.0f), Vector1(1.0f), rate);
    else
        changer.init(changer.current_, changer.target_, rate);
}

// An empty delay stays empty, and a finite one is kept even if negative.
void fitDelay(std::optional<float>& delay)
{
    if (delay && !std::isfinite(*delay))
        delay.reset();
}
}

void EtherHob::serialize(SerializeArchive& arc)
{
    arc % numSearchableObjects_;
    if (arc.isSaving())
    {
        // Relies on the first numSearchableObjects_ entries being searchable, since a load picks
        // the class by position alone.
        for (std::uint32_t i = 0; i < numSearchableObjects_; ++i)
            objects_[i]->serialize(arc);
        std::uint32_t garbage = std::uint32_t(objects_.size() - numSearchableObjects_);
        arc % garbage;
        for (std::size_t i = numSearchableObjects_; i < objects_.size(); ++i)
            objects_[i]->serialize(arc);
    }
    else
    {
        objects_.clear();
        // The count moves to a local and the member restarts at zero, growing with each push, so
        // an exception halfway leaves it equal to the searchable objects really in the list.
        const std::uint32_t searchableCount = numSearchableObjects_;
        numSearchableObjects_ = 0;
        if (searchableCount > arc.maxValuesLeft())
        {
            ORB_LOG_ERROR("Serialize: %u objects stored, but the data can hold at most %llu", searchableCount,
                          static_cast<unsigned long long>(arc.maxValuesLeft()));
            throw SerializeUtils::Exception();
        }
        for (std::uint32_t i = 0; i < searchableCount; ++i)
        {
            objects_.push_back(std::make_unique<EtherHobSearchableObject>(i));
            ++numSearchableObjects_;
            objects_.back()->serialize(arc);
        }
        const std::uint32_t garbage = loadCount(arc);
        for (std::uint32_t i = 0; i < garbage; ++i)
        {
            objects_.push_back(std::make_unique<EtherHobGarbageObject>(i));
            objects_.back()->serialize(arc);
        }
        // The explore object pointers are not in the record, so the rebuilt objects hold null
        // until they are linked again.
        needsObjectPointers_ = true;
    }
    serializeOptional(arc, newObjectDelay_);
    arc % speedMul_;
    if (arc.isLoading())
    {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            fitLoadedObject(*objects_[i], i);
        fitDelay(newObjectDelay_);
        fitChanger(speedMul_, cfg_->speedMulSpeed_);
    }
}

void EtherHob::fitLoadedObject(EtherHobObjectBase& object, std::size_t index) const
{
    // The stored id gives way to the position within the group: with 5 searchable objects, index 7
    // becomes garbage id 2.
    object.id_ = std::uint32_t(index < numSearchableObjects_ ? index : index - numSearchableObjects_);
    if (object.animProgress_)
    {
        if (std::isfinite(*object.animProgress_))
            object.animProgress_ = std::clamp(*object.animProgress_, 0.0f, 1.0f);
        else
            object.animProgress_.reset();
    }
    const EtherHobSearchableObject* searchableObject = object.asSearchable();
    // A found object loses its progress before the delay is looked at. It may therefore keep a
    // delay, while an object still on a rail drops its own, and none ends up with both.
    if (searchableObject && searchableObject->found_)
        object.animProgress_.reset();
    if (object.animProgress_)
        object.reappearDelay_.reset();
    fitDelay(object.reappearDelay_);
    for (float* value : {&object.start_.x, &object.start_.y, &object.end_.x, &object.end_.y})
        if (!std::isfinite(*value))
            *value = 0.0f;
    if (!std::isfinite(object.z_))
        object.z_ = cfg_->minObjectZ_;
    if (!std::isfinite(object.speed_))
        object.speed_ = cfg_->speedMin_;
    fitChanger(object.slowdown_, cfg_->slowdownMulSpeed_);
}
}
