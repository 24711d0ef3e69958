/*
 * Works out where a searchable object stands relative to the hint zone and picks the progress at
 * which a hint holds it. An explore object's name leads to an id, which indexes the front of
 * objects_, where the searchable objects lie. freezeSearchableObjectForHint() tries the progress
 * predicted for the moment the effect lands, then the present one, then the arrival estimate, and
 * stores its choice in freezeProgress_. onBeforeDeleteHintVfx() ends the hold by clearing that
 * field.
 */
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "game/src/gamecore/explore_object.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/ray_segment_intersection.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

namespace Gamecore
{
// Maps a name such as "searchable-12" to id 12. Trailing characters, as in "searchable-12a", or a
// number beyond 32 bits give no id.
std::optional<std::uint32_t> EtherHob::getSearchableObjectId(const Sections::ExploreObject& object) const
{
    constexpr std::string_view prefix = "searchable-";
    const std::string_view name = object.getName();
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return std::nullopt;
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    if (id >= numSearchableObjects_)
    {
        ORB_NOENTRY();
        return std::nullopt;
    }
    const EtherHobSearchableObject* searchableObject = objects_[id]->asSearchable();
    ORB_CHECK_AS(searchableObject, "objects_[id].asSearchable()");
    // The name alone is not enough: the object under that id must point back at this very explore
    // object. A namesake, or a list whose pointers are still null after a load, yields nothing.
    if (!searchableObject || searchableObject->exploreObject_ != &object)
        return std::nullopt;
    return id;
}

// Gives null for an id out of range or an object of the other kind, so callers must test the
// result.
EtherHobSearchableObject* EtherHob::searchable(std::uint32_t id) const
{
    ORB_CHECK(id < numSearchableObjects_);
    if (id >= numSearchableObjects_ || id >= objects_.size())
        return nullptr;
    EtherHobSearchableObject* searchableObject = objects_[id]->asSearchable();
    ORB_CHECK_AS(searchableObject, "obj");
    return searchableObject;
}

bool EtherHob::isSearchableObjectVisible(std::uint32_t id) const
{
    const EtherHobSearchableObject* searchableObject = searchable(id);
    return searchableObject && searchableObject->isOnRail();
}

bool EtherHob::isSearchableObjectFrozenForHint(std::uint32_t id) const
{
    const EtherHobSearchableObject* searchableObject = searchable(id);
    ORB_CHECK_AS(searchableObject, "objects_[id].asSearchable()");
    return searchableObject && searchableObject->freezeProgress_;
}

bool EtherHob::zoneContains(const Vector2& position) const
{
    // Truncated toward zero as whole units; beyond an int nothing is inside.
    auto fits = [](float v) { return v > float(INT_MIN) && v < float(INT_MAX); };
    // float(INT_MAX) rounds up to 2147483648, so the strict comparison is what keeps the cast in
    // range. A NaN fails the comparisons and counts as outside.
    return fits(position.x) && fits(position.y) && cfg_->hintZone_.contains(int(position.x), int(position.y));
}

std::optional<float> EtherHob::estimateSearchableObjectArrivalToHintZone(std::uint32_t id) const
{
    return estimateSearchableObjectArrivalToHintZone(id, nullptr);
}

// Gives the time until the object enters the hint zone: 0 if it is inside, nothing if it is off
// its rail, not moving or without an entry ahead. The target progress is written just when a time
// is returned.
std::optional<float> EtherHob::estimateSearchableObjectArrivalToHintZone(std::uint32_t id,
                                                                         std::optional<float>* targetProgress) const
{
    const EtherHobSearchableObject* obj = searchable(id);
    ORB_CHECK(isSearchableObjectVisible(id));
    if (!obj || !obj->animProgress_)
        return std::nullopt;
    const float progress = *obj->animProgress_;
    const Vector2 position = obj->getPosition(progress);
    if (zoneContains(position))
    {
        if (targetProgress)
            *targetProgress = progress;
        return 0.0f;
    }
    // From the middle of the rail on, an object outside the zone is not expected to enter it, so
    // no edge is searched for.
    if (progress >= 0.5f)
        return std::nullopt;

    Vector2 dir = obj->end_ - obj->start_;
    dir.normalizeFast();
    const Rect& zone = cfg_->hintZone_;
    std::optional<float> minD;
    // A miss is dropped whatever d holds. The smallest distance wins because a line through the
    // zone also meets an edge on its way out.
    auto note = [&minD](bool hit, float d) {
        if (!hit)
            return;
        ORB_CHECK(d >= 0.0f);
        if (!minD || d < *minD)
            minD = d;
    };
    const float left = float(zone.left_);
    const float right = float(zone.right_);
    const float top = float(zone.top_);
    const float bottom = float(zone.bottom_);
    float d = 0.0f;
    bool hit = Math::intersectRayWithSegmentVert(position, dir, left, top, bottom, d);
    note(hit, d);
    hit = Math::intersectRayWithSegmentVert(position, dir, right, top, bottom, d);
    note(hit, d);
    hit = Math::intersectRayWithSegmentHoriz(position, dir, top, left, right, d);
    note(hit, d);
    hit = Math::intersectRayWithSegmentHoriz(position, dir, bottom, left, right, d);
    note(hit, d);
    if (!minD)
    {
        ORB_NOENTRY();
        return std::nullopt;
    }
    ORB_CHECK(*minD >= 0.0f);
    // Turns the distance into a share of the rail: at progress 0.25 on a rail 800 long, with the
    // edge 200 ahead, the target is 0.25 + 200 / 800 = 0.5.
    const float target = progress + *minD / (obj->end_ - obj->start_).length();
    ORB_CHECK(target <= 1.0f);
    const Vector2 targetPos = obj->getPosition(target);
    ORB_CHECK_AS(zoneContains(targetPos), "cfg_->hintZone_.contains(int(targetPos.x), int(targetPos.y))");
    // Progress per unit of time, taken as constant, so a running ramp of the common multiplier is
    // ignored here. With 0.25 left to cover at 0.1, the answer is 2.5.
    const float v = obj->speed_ * obj->slowdown_.current_.x * speedMul_.current_.x;
    ORB_CHECK(v > 0.0f);
    if (!(v > 0.0f))
        return std::nullopt;
    if (targetProgress)
        *targetProgress = target;
    return (target - progress) / v;
}

Vector2 EtherHob::freezeSearchableObjectForHint(std::uint32_t id, float flightTime, float& extraWait)
{
    // Set before the early return, so the caller gets a defined value either way.
    extraWait = 0.0f;
    EtherHobSearchableObject* obj = searchable(id);
    ORB_CHECK_AS(obj && obj->animProgress_, "obj->animProgress_");
    if (!obj || !obj->animProgress_)
        return {};
    const float progress = *obj->animProgress_;

    // Where the object will be when the effect arrives: the common
    // multiplier ramps at its speed toward its target, then holds; the
    // object's own slowdown is taken as it is.
    const float a = obj->speed_ * obj->slowdown_.current_.x;
    const float mulNow = speedMul_.current_.x;
    const float mulEnd = speedMul_.target_.x;
    float rampTime = 0.0f;
    float acceleration = 0.0f;
    // The ramp is cut to the flight time if it would outlast it. Going from 1 to 0.5 at a rate of
    // 0.25 takes 2 of a flight of 3; with a = 0.1 the acceleration is -0.025.
    if (mulNow != mulEnd && speedMul_.speed_ > 0.0f)
    {
        rampTime = std::min(std::fabs(mulEnd - mulNow) / speedMul_.speed_, flightTime);
        acceleration = a * speedMul_.speed_ * (mulNow > mulEnd ? -1.0f : 1.0f);
    }
    const float rest = flightTime - rampTime;
    // Motion under constant acceleration, then the rest at the speed reached. The numbers above
    // add 0.2 - 0.05 + 0.05 = 0.2, so a progress of 0.3 becomes 0.5.
    const float predicted = progress + a * mulNow * rampTime + 0.5f * acceleration * rampTime * rampTime +
                            (a * mulNow + acceleration * rampTime) * rest;
    ORB_CHECK_AS(predicted >= progress, "estimatedProgress >= *obj->animProgress_");

    // A progress above 1 lies past the end of the rail, so it is refused before its position is
    // tested.
    if (predicted <= 1.0f && zoneContains(obj->getPosition(predicted)))
        obj->freezeProgress_ = predicted;
    else if (zoneContains(obj->getPosition(progress)))
        obj->freezeProgress_ = progress;
    else
    {
        std::optional<float> target;
        const std::optional<float> arrival = estimateSearchableObjectArrivalToHintZone(id, &target);
        // Without an estimate the object is held where it stands, outside the zone, and extraWait
        // stays 0.
        obj->freezeProgress_ = target ? *target : progress;
        if (arrival)
        {
            // What remains after the effect has landed: an arrival in 5 with a flight of 3 leaves
            // 2.
            extraWait = *arrival - flightTime;
            ORB_CHECK_AS(*arrival > flightTime, "extraWaitTime > hintETA");
        }
        ORB_CHECK(*obj->freezeProgress_ >= *obj->animProgress_);
    }
    return obj->getPosition(*obj->freezeProgress_);
}

void EtherHob::onBeforeDeleteHintVfx(std::int32_t id)
{
    // The id is signed here, so a negative one is turned away before the cast to unsigned.
    // Clearing a hold that is already empty changes nothing.
    EtherHobSearchableObject* obj =
        id >= 0 && std::uint32_t(id) < numSearchableObjects_ ? objects_[std::size_t(id)]->asSearchable() : nullptr;
    ORB_CHECK_AS(obj, "searchable");
    if (obj)
        obj->freezeProgress_.reset();
}
}
