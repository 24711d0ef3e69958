#pragma once

#include "game/src/gamecore/drifting_hint_target.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/serialize/serializable.h"
#include "game/src/spec/ether/gamecore/ether_hob_config.h"
#include "game/src/spec/ether/gamecore/ether_hob_object_base.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class SceneNode;

namespace Gamecore
{
class LocationBase;
class Model;
namespace Sections
{
class ExploreObjectState;
}

// The drifting hidden-object round of the ether world. In its location,
// searchable and decoy objects drift along random straight rails from off
// screen, shrinking or growing and fading out at the end, and come back
// later on new rails. A searchable object slows down near the cursor, and
// each find speeds up the rest. Explore objects named "searchable-NN" and
// "garbage-NN" show them: the round moves their "<hob_obj>" nodes and learns
// of a find when the object's state is "found". Scores and the end belong to
// the objects' scripts.
class EtherHob : public DriftingHintTarget, public Serializable, private boost::noncopyable
{
public:
    static constexpr const char* hobNodeName = "<hob_obj>";

    explicit EtherHob(Model& model);
    ~EtherHob() override;

    void update(float dt);
    void setMousePos(float x, float y) { mousePos_ = {x, y}; }
    bool isHobLocation(const LocationBase& location) const;
    bool isRunningInCurrentLocation() const override;

    // The hint effect's flight time, from the product's configuration.
    void setHintFlightTime(float seconds) { hintFlightTime_ = seconds; }

    // Questions and the stop the hint search uses; ids are searchable indexes.
    std::optional<std::uint32_t> getSearchableObjectId(const Sections::ExploreObject& object) const override;
    bool isSearchableObjectVisible(std::uint32_t id) const override;
    bool isSearchableObjectFrozenForHint(std::uint32_t id) const override;
    std::optional<float> estimateSearchableObjectArrivalToHintZone(std::uint32_t id) const override;
    // As above, also giving the progress at which it enters the zone.
    std::optional<float> estimateSearchableObjectArrivalToHintZone(std::uint32_t id,
                                                                   std::optional<float>* targetProgress) const;
    Vector2 freezeSearchableObjectForHint(std::uint32_t id, float flightTime, float& extraWait) override;
    float getHintFlightTime() const override { return hintFlightTime_; }
    float getHintExtraTime() const override { return cfg_->hintExtraTime_; }
    // The effect aimed at object id is going: the object moves on.
    void onBeforeDeleteHintVfx(std::int32_t id) override;

    // The counts; progresses and delays that do not fit are fitted, never
    // used as read.
    void serialize(SerializeArchive& arc) override;

    void saveLocationObjectPointers();
    void refreshObjectsArray();
    float generateUniqueObjZ(std::size_t index);
    bool isZUsedByOtherObject(std::size_t index, float z) const;
    void placeObjectInState(Sections::ExploreObjectState& state, const EtherHobObjectBase& object);

    EtherHobConfig& getConfig() const { return *cfg_; }
    const std::vector<std::unique_ptr<EtherHobObjectBase>>& getObjects() const { return objects_; }
    std::uint32_t getNumSearchableObjects() const { return numSearchableObjects_; }
    const ValueChanger<Vector1>& getSpeedMul() const { return speedMul_; }
    const std::optional<float>& getNewObjectDelay() const { return newObjectDelay_; }
    bool needsObjectPointers() const { return needsObjectPointers_; }

private:
    void updateObject(EtherHobObjectBase& object, float dt);
    void noteFind(EtherHobSearchableObject& object);
    void showObject(const EtherHobObjectBase& object);
    void startObject(EtherHobObjectBase& object, std::size_t index, float progress);
    // The searchable object of a valid id, else none (reported).
    EtherHobSearchableObject* searchable(std::uint32_t id) const;
    // A value drawn from [lo, hi].
    static float randomIn(float lo, float hi);
    bool zoneContains(const Vector2& position) const;
    void fitLoadedObject(EtherHobObjectBase& object, std::size_t index) const;

    std::unique_ptr<EtherHobConfig> cfg_;
    Model& model_;
    std::vector<std::unique_ptr<EtherHobObjectBase>> objects_;
    std::uint32_t numSearchableObjects_ = 0;
    ValueChanger<Vector1> speedMul_;
    std::optional<float> newObjectDelay_;
    Vector2 mousePos_;
    bool needsObjectPointers_ = false;
    // Whether the last update ran in the round's location.
    bool wasRunning_ = false;
    float hintFlightTime_ = 1.0f;
    // Scratch lists of the refresh and of the nodes placed, kept to spare
    // the frame their allocation.
    std::vector<float> railProgresses_;
    std::vector<std::size_t> freshIndexes_;
    std::vector<std::size_t> idleIndexes_;
    std::vector<float> depthCandidates_;
    std::vector<SceneNode*> hobNodes_;
};
}
