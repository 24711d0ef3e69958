#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/gamecore/damper.h"

#include "engine/internals/math/vector3.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

template <class Node>
class AnimationSet;
class SceneNode;
class SceneNodeComponent;
class SceneObject2d;

namespace FsmStates
{
class PickedInventoryItems;

// One item picture outside the inventory bar: carried at the cursor, flying
// into its slot, or meeting its partner at the combination point. A damped
// spring moves it toward a target that depends on its state.
class PickedInventoryItem
{
public:
    enum State : std::int32_t
    {
        // Not started yet: waits for other items' scrolling.
        PIS_None = -1,
        PIS_Attaching = 0,
        PIS_Held = 1,
        PIS_FlyingToInventory = 2,
        PIS_Arrived = 3,
        PIS_FlyingToCombine = 4,
        PIS_WaitingForCombine = 5,
        PIS_WaitingForMessageBox = 6,
    };

    enum Mode : std::int32_t
    {
        PIM_Picked = 0,
        PIM_Found = 1,
        PIM_CombineComponent = 2,
        PIM_Replacement = 3,
        PIM_Unknown = 4,
    };

    using Effect = boost::intrusive_ptr<AnimationSet<SceneNode>>;

    // A flight that cannot settle is cut off at this estimate.
    static constexpr float kLongestFlightEstimate = 60.0f;
    static constexpr float kLongestFrame = 0.1f;
    // A full effect cross-fade lasts 4 s.
    static constexpr float kEffectFadeRate = 0.25f;

    // With waitingForOtherItemsScroll the item stays unstarted until
    // onOtherItemsScrollFinished.
    PickedInventoryItem(PickedInventoryItems& items, std::string itemName, State startState, Mode mode,
                        std::optional<Vector3> startPos, std::optional<std::string> startPosItemName,
                        bool waitingForOtherItemsScroll);
    ~PickedInventoryItem();
    PickedInventoryItem(const PickedInventoryItem&) = delete;
    PickedInventoryItem& operator=(const PickedInventoryItem&) = delete;

    void init();
    void onOtherItemsScrollFinished();
    // cursor is the mouse position with the cursor offset added.
    void updatePlacement(const Vector3& cursor, float dt);
    void updateEffect(float dt);
    void setState(State state);
    void startEffect(const Effect& effect);
    // Fades every effect out.
    void clearEffects();

    // The slot position of the item, (0, 0, 0) when the bar cannot tell;
    // scrollPending, when given, learns whether the bar must scroll first.
    Vector3 getItemPosFromInventory(const std::string& name, bool* scrollPending) const;
    State getStateOrInitState() const { return startState_.value_or(state_); }
    // Simulated time until the spring settles on the current target, capped
    // (with a warning) at kLongestFlightEstimate.
    float estimateFlightTime() const;

    const std::string& getItemName() const { return itemName_; }
    State getState() const { return state_; }
    Mode getMode() const { return mode_; }
    SceneObject2d& getQuad() const { return *quad_; }
    const Vector3& getTarget() const { return target_; }
    const Gamecore::Damper<Vector3>& getSpring() const { return spring_; }
    float getSettleEps() const { return settleEps_; }
    bool hasEffects() const { return !effects_.empty(); }
    const std::vector<Effect>& getEffects() const { return effects_; }
    bool isScrollPending() const { return scrollPending_; }
    void setScrollPending() { scrollPending_ = true; }
    bool isWaitingForOtherItemsScroll() const { return waitingForOtherItemsScroll_; }
    float getSpeedFactor() const { return speedFactor_; }
    void setSpeedFactor(float factor) { speedFactor_ = factor; }

    std::optional<float>& particlesDelay() { return particlesDelay_; }
    std::optional<float>& resultDelay() { return resultDelay_; }

private:
    Vector3 slotTarget() const;
    void useSpring(const FsmConfigValues::Spring& spring);
    void startParticles(const std::string& layout);
    void stopParticles();
    float effectWeight(const Effect& effect);
    void setEffectWeight(const Effect& effect, float weight);
    void removeEffect(const Effect& effect);

    PickedInventoryItems& items_;
    const FsmConfigValues::PickedItems& config_;
    std::string itemName_;
    SceneObject2d* quad_;
    Vector3 target_;
    Vector3 inventoryOffset_;
    Gamecore::Damper<Vector3> spring_{1.0f, 1.0f, 1.0f};
    float settleEps_ = 2.0f;
    State state_ = PIS_None;
    Mode mode_;
    std::optional<float> particlesDelay_;
    std::optional<float> resultDelay_;
    float speedFactor_ = 1.0f;
    SceneNodeComponent* particles_ = nullptr;
    std::vector<Effect> effects_;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    std::optional<Vector3> startPos_;
    std::optional<std::string> startPosItemName_;
    std::optional<State> startState_;
    bool scrollPending_ = false;
    bool waitingForOtherItemsScroll_;
};
}
