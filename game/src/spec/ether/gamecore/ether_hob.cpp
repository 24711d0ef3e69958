/*
 * Runs a hidden-object round in which objects drift along rails, each with a progress from 0 to 1.
 * Once per frame the update refreshes the object pointers if needed, lets the object list follow
 * the configuration, starts objects on free rails, then moves each object and writes its position,
 * scale and alpha into the scene nodes. The list holds the searchable objects first and the
 * garbage after them, and much of the index arithmetic rests on that order. An object has a
 * progress while it is on a rail and a reappear delay while it waits, but not both at once.
 */
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/random15.h"
#include "game/src/spec/ether/gamecore/ether_hob_garbage_object.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <utility>

namespace Gamecore
{
namespace
{
// Depths are compared with this slack because they are computed floats.
constexpr float depthTolerance = 0.00001f;

const CrcString& hobNode()
{
    static const CrcString name(EtherHob::hobNodeName);
    return name;
}

// The gap between the point and the box on one axis; 0 inside.
float gapTo(float point, float min, float max)
{
    // At most one of the two differences is positive for a proper box. For a box from 10 to 20,
    // point 7 gives 3, point 25 gives 5 and point 15 gives 0.
    return std::max({min - point, 0.0f, point - max});
}
}

// speedMul_ is initialized from cfg_, so cfg_ must stay declared before it in the class. The
// object list starts empty and is filled by the first refreshObjectsArray().
EtherHob::EtherHob(Model& model)
    : cfg_(std::make_unique<EtherHobConfig>()), model_(model),
      speedMul_(Vector1(1.0f), Vector1(1.0f), cfg_->speedMulSpeed_)
{
}

EtherHob::~EtherHob() = default;

bool EtherHob::isHobLocation(const LocationBase& location) const
{
    return location.getPath() == cfg_->hobLocationName_;
}

// The main section has to be loaded as well as the location, because the explore objects that show
// the round are looked up in it.
bool EtherHob::isRunningInCurrentLocation() const
{
    const LocationBase* location = model_.findLocation(model_.getCurrentLocationName());
    if (!location || !location->isLoaded() || !isHobLocation(*location))
        return false;
    const Section* main = location->getMainSection();
    return main && main->isLoaded();
}

void EtherHob::update(float dt)
{
    if (!isRunningInCurrentLocation())
    {
        // Forgetting the run makes the next update in the location fetch the object pointers anew.
        wasRunning_ = false;
        return;
    }
    LoggerPrefix prefix("%s::update()", boost::core::demangle(typeid(*this).name()).c_str());
    // A location is only rebuilt while the player is elsewhere: the explore
    // objects of an earlier visit may be gone.
    if (needsObjectPointers_ || !wasRunning_)
    {
        saveLocationObjectPointers();
        needsObjectPointers_ = false;
        wasRunning_ = true;
    }
    speedMul_.speed(cfg_->speedMulSpeed_);
    speedMul_.update(dt);
    if (newObjectDelay_)
        *newObjectDelay_ -= dt;
    // The delay is counted down before this call and cleared after it. Clearing an expired delay
    // first would make the refresh draw a new one instead of starting an object.
    refreshObjectsArray();
    if (newObjectDelay_ && *newObjectDelay_ <= 0.0f)
        newObjectDelay_.reset();
    // Comes after the refresh so that objects started in this frame are moved and shown in it too.
    for (const std::unique_ptr<EtherHobObjectBase>& object : objects_)
        updateObject(*object, dt);
}

void EtherHob::updateObject(EtherHobObjectBase& object, float dt)
{
    EtherHobSearchableObject* searchableObject = object.asSearchable();
    if (searchableObject && !searchableObject->found_ && object.exploreObject_)
    {
        Sections::ExploreObjectState* state = object.exploreObject_->getCurrentStateIfStable();
        // Full speed is the target unless the cursor check below replaces it, so an object picks
        // up speed again once the cursor leaves.
        object.slowdown_.setTarget(Vector1(1.0f), false);
        if (object.isOnRail() && state && !searchableObject->freezeProgress_ && state->hasView())
        {
            if (const std::optional<Aabb> box = state->computeAabb(); box && box->isValid())
            {
                const float dx = gapTo(mousePos_.x, box->min_.x, box->max_.x);
                const float dy = gapTo(mousePos_.y, box->min_.y, box->max_.y);
                // Compares squares and so needs no root. A cursor 3 units beside and 4 units above
                // the box gives 9 + 16 = 25, which slows the object if the configured squared
                // distance is at least 25.
                if (dx * dx + dy * dy <= cfg_->minMouseDistanceForSlowdownSq_)
                    object.slowdown_.setTarget(Vector1(cfg_->slowdownMul_), false);
            }
        }
        // A state transfer under way means the object is being taken.
        if (!state || state->getName() == "found")
            noteFind(*searchableObject);
    }
    object.slowdown_.update(dt);
    if (object.reappearDelay_)
    {
        ORB_CHECK_AS(!object.animProgress_, "!object.animProgress_");
        *object.reappearDelay_ -= dt;
        if (*object.reappearDelay_ <= 0.0f)
            object.reappearDelay_.reset();
    }
    // A found object is no longer moved, and its nodes are no longer touched from here.
    if (searchableObject && searchableObject->found_)
        return;
    if (object.animProgress_)
    {
        // With a freeze progress set, the object still travels until it gets there; only then does
        // it stand still.
        const bool frozen = searchableObject && searchableObject->freezeProgress_ &&
                            *object.animProgress_ >= *searchableObject->freezeProgress_;
        if (!frozen)
        {
            // A hint's stop is where the effect meets the object: it halts there, not a frame beyond.
            const float last = searchableObject && searchableObject->freezeProgress_
                                   ? std::clamp(*searchableObject->freezeProgress_, 0.0f, 1.0f)
                                   : 1.0f;
            object.animProgress_ = std::clamp(*object.animProgress_ + dt * object.speed_ * speedMul_.current_.x *
                                                                          object.slowdown_.current_.x,
                                              0.0f, last);
            // The exact comparison works because the clamp returns its upper bound itself, and
            // that bound is 1.0 unless a hint stops the object earlier.
            if (*object.animProgress_ == 1.0f)
            {
                // The progress is cleared as the delay is set, which keeps the two exclusive as
                // the check above demands.
                object.animProgress_.reset();
                object.reappearDelay_ = cfg_->minReappearTime_;
            }
        }
    }
    showObject(object);
}

void EtherHob::noteFind(EtherHobSearchableObject& object)
{
    // Marked before the count, so that this find is included in the share.
    object.found_ = true;
    object.animProgress_.reset();
    std::uint32_t found = 0;
    for (std::uint32_t i = 0; i < numSearchableObjects_; ++i)
        if (const EtherHobSearchableObject* searchableObject = objects_[i]->asSearchable())
            found += searchableObject->found_ ? 1 : 0;
    // Cannot divide by zero while the object passed in is one of the counted searchable objects.
    const float share = float(found) / float(numSearchableObjects_);
    // Blends from 1 to the final multiplier by the share found. With 3 of 12 found and a final
    // multiplier of 2, the target is 0.75 + 0.25 * 2 = 1.25.
    speedMul_.setTarget(Vector1((1.0f - share) + share * cfg_->finalSpeedMul_), false);
}

void EtherHob::showObject(const EtherHobObjectBase& object)
{
    Sections::ExploreObject* exploreObject = object.exploreObject_;
    if (!exploreObject)
        return;
    const Sections::ExploreObjectState* state = exploreObject->getCurrentStateIfStable();
    if (state && state->hasView())
    {
        // This list is shared with placeObjectInState(), which refills it, so the loop over it has
        // to be finished before the states are placed below.
        hobNodes_.clear();
        state->getRoot()->findAllNodes(hobNode(), hobNodes_);
        for (SceneNode* node : hobNodes_)
            node->setEnabled(object.isOnRail());
    }
    // Every state with a view is placed, not just the current one, so a state that becomes current
    // already has its nodes on the rail.
    exploreObject->forEachState(
        [this, &object](Sections::ExploreObjectState& each) { placeObjectInState(each, object); });
}

void EtherHob::placeObjectInState(Sections::ExploreObjectState& state, const EtherHobObjectBase& object)
{
    if (!object.animProgress_ || !state.hasView())
        return;
    const float p = *object.animProgress_;
    const Vector2 position = object.getPosition(p);
    const float scale = (1.0f - p) * cfg_->startScale_ + p * cfg_->endScale_;
    float depthFactor = 1.0f;
    // A depth range close to zero would make the division below blow up; the factor then stays 1.
    if (std::fabs(cfg_->maxObjectZ_ - cfg_->minObjectZ_) > 0.001f)
    {
        // Goes from 0 at the minimum depth to 1 at the maximum. For depths 10 to 20, an object at
        // 15 with a far multiplier of 0.5 gets 0.5 * 0.5 + 0.5 = 0.75.
        const float e = (object.z_ - cfg_->minObjectZ_) / (cfg_->maxObjectZ_ - cfg_->minObjectZ_);
        depthFactor = e * cfg_->farScaleMul_ + (1.0f - e);
    }
    float fade = 0.0f;
    // Up to fadeOutStart_ the object is opaque, then alpha falls evenly to 0 at the end. With a
    // start of 0.8, progress 0.9 gives alpha 0.5. A start of 1 or more means no fade and avoids
    // dividing by zero.
    if (cfg_->fadeOutStart_ < 1.0f)
        fade = (std::max(cfg_->fadeOutStart_, std::min(p, 1.0f)) - cfg_->fadeOutStart_) / (1.0f - cfg_->fadeOutStart_);
    const float alpha = 1.0f - fade;

    hobNodes_.clear();
    state.getRoot()->findAllNodes(hobNode(), hobNodes_);
    SceneNode* firstPicture = nullptr;
    for (SceneNode* node : hobNodes_)
    {
        node->setPosition(Vector3(position.x, position.y, object.z_));
        node->setDirty();
        node->setScale(scale * depthFactor);
        if (node->getType() == SNT_Object2d)
        {
            static_cast<SceneObject2d*>(node)->setAlphaBase(alpha);
            if (!firstPicture)
                firstPicture = node;
        }
    }
    // Without a picture there is no position to follow, and the locator stays where it is.
    if (!firstPicture)
        return;
    // Hint effects fly to the locator: it follows the moving picture.
    firstPicture->getScene().updateDirtyAncestors(*firstPicture);
    // The dirty ancestors were updated just above, so the world position read here already
    // includes this frame's move.
    if (SceneNode* locator = state.getLocator())
    {
        locator->setPosition(firstPicture->getWorldPosition());
        locator->setDirty();
    }
}

void EtherHob::saveLocationObjectPointers()
{
    LoggerPrefix prefix("%s::saveLocationObjectPointers()", boost::core::demangle(typeid(*this).name()).c_str());
    const LocationBase* location = model_.findLocation(cfg_->hobLocationName_);
    Section* main = location && location->isLoaded() ? location->getMainSection() : nullptr;
    Sections::Explore* explore = main ? main->getExplore() : nullptr;
    if (!explore)
        return;
    char name[32];
    for (const std::unique_ptr<EtherHobObjectBase>& object : objects_)
    {
        // The id is the object's place within its own group, so id 7 gives "searchable-07" or
        // "garbage-07". The longest possible name, with a ten-digit id, still fits the buffer.
        if (object->asSearchable())
            std::snprintf(name, sizeof(name), "searchable-%02u", unsigned(object->id_));
        else if (object->asGarbage())
            std::snprintf(name, sizeof(name), "garbage-%02u", unsigned(object->id_));
        else
        {
            ORB_NOENTRY();
            continue;
        }
        // A name that is not found stores null. Such an object still drifts, but updateObject()
        // skips its find and cursor checks and showObject() does nothing for it.
        object->exploreObject_ = explore->getObject(name);
        if (!object->exploreObject_)
            ORB_LOG_ERROR("object \"%s\" not found in section \"%s\"", name, main->getName().c_str());
    }
}

void EtherHob::refreshObjectsArray()
{
    ORB_CHECK(numSearchableObjects_ <= objects_.size());
    // Holds the searchable count within the list, since the code below uses it as the border
    // between the two groups.
    numSearchableObjects_ = std::min<std::uint32_t>(numSearchableObjects_, std::uint32_t(objects_.size()));

    // Counts follow the configuration: surplus searchable objects go from
    // the highest id, surplus garbage from the end; new ones are fresh.
    while (numSearchableObjects_ > cfg_->numSearchableObjects_)
        objects_.erase(objects_.begin() + --numSearchableObjects_);
    while (objects_.size() - numSearchableObjects_ > cfg_->numGarbageObjects_)
        objects_.pop_back();
    // Taken after the surplus is gone and before anything is added, so these counts tell old
    // objects from new ones.
    const std::uint32_t searchableBefore = numSearchableObjects_;
    const std::size_t garbageBefore = objects_.size() - numSearchableObjects_;
    auto created = [this](std::unique_ptr<EtherHobObjectBase> object) {
        object->slowdown_.init(Vector1(1.0f), Vector1(1.0f), cfg_->slowdownMulSpeed_);
        return object;
    };
    while (numSearchableObjects_ < cfg_->numSearchableObjects_)
    {
        // Inserted at the border, which shifts the garbage up by one and keeps each searchable id
        // equal to its index.
        objects_.insert(objects_.begin() + numSearchableObjects_,
                        created(std::make_unique<EtherHobSearchableObject>(numSearchableObjects_)));
        ++numSearchableObjects_;
    }
    while (objects_.size() - numSearchableObjects_ < cfg_->numGarbageObjects_)
        objects_.push_back(
            created(std::make_unique<EtherHobGarbageObject>(std::uint32_t(objects_.size() - numSearchableObjects_))));

    // With 3 searchable and 4 garbage objects before, and 5 and 6 wanted, the new ones sit at
    // indexes 3, 4, 9 and 10.
    freshIndexes_.clear();
    for (std::size_t i = searchableBefore; i < numSearchableObjects_; ++i)
        freshIndexes_.push_back(i);
    for (std::size_t i = numSearchableObjects_ + garbageBefore; i < objects_.size(); ++i)
        freshIndexes_.push_back(i);
    // New objects have no explore object yet; the lookup runs over the whole list again.
    if (!freshIndexes_.empty())
        saveLocationObjectPointers();

    railProgresses_.clear();
    idleIndexes_.clear();
    std::uint32_t searchableOnRails = 0;
    std::uint32_t idleSearchable = 0;
    for (std::size_t idx = 0; idx < objects_.size(); ++idx)
    {
        const EtherHobObjectBase& object = *objects_[idx];
        const bool isSearchable = idx < numSearchableObjects_;
        if (isSearchable)
            ORB_CHECK_AS(object.id_ == idx, "objects_[idx].id_ == idx");
        else
            ORB_CHECK_AS(object.id_ == idx - numSearchableObjects_, "objects_[idx].id_ == idx - numSearchableObjects_");
        if (object.animProgress_)
        {
            railProgresses_.push_back(*object.animProgress_);
            searchableOnRails += isSearchable ? 1 : 0;
        }
        else if (!object.reappearDelay_ && object.canReappear() &&
                 std::find(freshIndexes_.begin(), freshIndexes_.end(), idx) == freshIndexes_.end())
        {
            idleIndexes_.push_back(idx);
            idleSearchable += isSearchable ? 1 : 0;
        }
    }
    // The gap search and the spacing check below rely on ascending order: front() is the object
    // nearest the start.
    std::sort(railProgresses_.begin(), railProgresses_.end());

    const std::size_t onRails = railProgresses_.size();
    const float d = cfg_->minDistanceFromEachOther_;
    if (onRails >= cfg_->numVisible_)
        return;

    if (!freshIndexes_.empty())
    {
        // The first objects spread over the free stretches of progress.
        std::vector<std::pair<float, float>> gaps;
        // Lists the stretches that keep distance d from objects already on rails. With d at 0.1
        // and objects at 0.3 and 0.8, these are 0 to 0.2, 0.9 to 1 and 0.4 to 0.7.
        if (railProgresses_.empty())
            gaps.emplace_back(0.0f, 1.0f);
        else
        {
            if (d <= railProgresses_.front())
                gaps.emplace_back(0.0f, railProgresses_.front() - d);
            if (railProgresses_.back() + d <= 1.0f)
                gaps.emplace_back(railProgresses_.back() + d, 1.0f);
            for (std::size_t i = 1; i < onRails; ++i)
                if (railProgresses_[i - 1] + d <= railProgresses_[i] - d)
                    gaps.emplace_back(railProgresses_[i - 1] + d, railProgresses_[i] - d);
        }
        Random15::shuffle(freshIndexes_);
        // Fresh objects left over here, by the count or for want of gaps, are no longer fresh at
        // the next call and may then be picked as idle ones.
        const std::size_t count = std::min<std::size_t>(freshIndexes_.size(), cfg_->numVisible_ - onRails);
        for (std::size_t i = 0; i < count && !gaps.empty(); ++i)
        {
            const std::size_t pick = std::size_t(Random15::next()) % gaps.size();
            // Copies the ends, so they stay valid when the gap is erased below.
            const auto [lo, hi] = gaps[pick];
            const float p = randomIn(lo, hi);
            startObject(*objects_[freshIndexes_[i]], freshIndexes_[i], p);
            // The used gap is replaced by what remains on each side of p. With d at 0.1, placing
            // at 0.5 in a gap from 0 to 1 leaves 0.1 to 0.4 and 0.6 to 0.9.
            gaps.erase(gaps.begin() + std::ptrdiff_t(pick));
            if (lo + d <= p - d)
                gaps.emplace_back(lo + d, p - d);
            if (p + d <= hi - d)
                gaps.emplace_back(p + d, hi - d);
        }
        return;
    }

    // Later objects enter at progress 0, so the last one started must have moved at least d along
    // first.
    if (idleIndexes_.empty() || (onRails > 0 && railProgresses_.front() < d))
        return;
    // Drawn only once there is room and an idle object, and then kept over the frames until it
    // runs out.
    if (!newObjectDelay_)
        newObjectDelay_ = randomIn(cfg_->newObjectDelayMin_, cfg_->newObjectDelayMax_);
    if (*newObjectDelay_ > 0.0f)
        return;
    Random15::shuffle(idleIndexes_);
    std::size_t chosen = 0;
    // When too few searchable objects are on rails, the first searchable one in the shuffled list
    // goes next; otherwise the first of either kind does.
    if (searchableOnRails < cfg_->minVisibleSearchable_ && idleSearchable > 0)
    {
        while (chosen < idleIndexes_.size() && idleIndexes_[chosen] >= numSearchableObjects_)
            ++chosen;
        ORB_CHECK_AS(chosen < idleIndexes_.size(), "idxToReappear < reappearableIndexes.size()");
        if (chosen == idleIndexes_.size())
            chosen = 0;
    }
    // Starts at progress 0, the beginning of the rail, unlike the fresh objects spread over it
    // above.
    startObject(*objects_[idleIndexes_[chosen]], idleIndexes_[chosen], 0.0f);
}

// Each start draws a new depth, speed and rail. The caller makes sure that fewer than numVisible_
// objects are on rails, which leaves generateUniqueObjZ() a depth to spare.
void EtherHob::startObject(EtherHobObjectBase& object, std::size_t index, float progress)
{
    object.animProgress_ = progress;
    object.z_ = generateUniqueObjZ(index);
    object.speed_ = randomIn(cfg_->speedMin_, cfg_->speedMax_);
    cfg_->calcRailLerp(randomIn(0.0f, 1.0f), object.start_, object.end_);
}

float EtherHob::generateUniqueObjZ(std::size_t index)
{
    const float minZ = cfg_->minObjectZ_;
    const float maxZ = cfg_->maxObjectZ_;
    // Splitting the range into numVisible_ steps gives one depth more than there are visible
    // objects: 4 visible on 10 to 20 give 10, 12.5, 15, 17.5 and 20. At least one step is used so
    // the division holds for 0.
    const std::uint32_t steps = std::max<std::uint32_t>(cfg_->numVisible_, 1);
    const float step = (maxZ - minZ) / float(steps);
    depthCandidates_.clear();
    // The clamp catches rounding that would carry the last candidate past the maximum.
    for (std::uint32_t i = 0; i <= steps; ++i)
        depthCandidates_.push_back(std::clamp(minZ + float(i) * step, minZ, maxZ));
    Random15::shuffle(depthCandidates_);
    for (const float z : depthCandidates_)
    {
        ORB_CHECK_AS(z >= minZ && z <= maxZ, "(z >= cfg_->minObjectZ_) && (z <= cfg_->maxObjectZ_)");
        if (!isZUsedByOtherObject(index, z))
            return z;
    }
    // Reached when each candidate is taken, for instance when the minimum and maximum depth are
    // equal and another object is on a rail. The minimum depth is then shared.
    ORB_NOENTRY();
    return minZ;
}

bool EtherHob::isZUsedByOtherObject(std::size_t index, float z) const
{
    // Only objects on a rail count; the others still hold the depth of their last run, which is
    // free again. The object's own index is skipped because its progress is set before its depth
    // is drawn.
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (i != index && objects_[i]->animProgress_ && std::fabs(objects_[i]->z_ - z) <= depthTolerance)
            return true;
    return false;
}

float EtherHob::randomIn(float lo, float hi)
{
    // Midpoint plus a share of half the width. For 2 to 6, a draw of 0 gives 4, a draw of 1 gives
    // 2 and a draw of -1 gives 6.
    return (lo + hi) / 2.0f + Random15::symmetric() * (lo - hi) / 2.0f;
}
}
