/*
 * Runs one item picture from its creation to its arrival. The constructor either calls init at
 * once or keeps the start data until onOtherItemsScrollFinished calls it; until the first
 * setState, state_ is PIS_None and the per-frame methods return early. Then setState picks the
 * spring and, except at the cursor, the target, while updatePlacement moves the spring, copies its
 * position to the quad and changes state once it rests. PIS_Arrived is the end:
 * PickedInventoryItems erases the item on seeing it. Cursor effects are a separate list of
 * weighted animations that updateEffect fades.
 */
#include "game/src/fsm/fsm_picked_inventory_item.h"

#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/gamecore/inventory.h"

#include "engine/internals/animation/animation_controller.h"
#include "engine/internals/animation/animation_set.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <array>
#include <typeinfo>

namespace FsmStates
{
namespace
{
// The flight estimate steps finer than the spring's largest step.
constexpr float pickedItemEstimateStep = Gamecore::Damper<Vector3>::kLargestStep / 2.0f;

Vector3 pickedItemPoint(const Vector2& value)
{
    return Vector3(value.x, value.y, 0.0f);
}
}

PickedInventoryItem::PickedInventoryItem(PickedInventoryItems& items, std::string itemName, State startState, Mode mode,
                                         std::optional<Vector3> startPos, std::optional<std::string> startPosItemName,
                                         bool waitingForOtherItemsScroll)
    : items_(items), config_(items.getConfig()), itemName_(std::move(itemName)),
      quad_(items.getScene().createObject2d(CrcString("picked_inventory_item"))), mode_(mode), startPos_(startPos),
      startPosItemName_(std::move(startPosItemName)), startState_(startState),
      waitingForOtherItemsScroll_(waitingForOtherItemsScroll)
{
    items.getScene().getWorld().attachChild(*quad_);
    const Gamecore::InventoryItemDescription& description = items.getInventory().getItemDescriptionOrDefault(itemName_);
    quad_->setTexture(TextureMan::instance()->loadResource(description.getUsageImage())->createInst().get());
    quad_->setPivot(description.getUsagePivot());
    inventoryOffset_ = pickedItemPoint(description.getUsageInventoryOffset());
    ORB_CHECK(mode_ != PIM_Unknown);
    // The two start sources exclude each other. With neither given, the picture starts at the
    // item's own slot.
    ORB_CHECK(!startPos_ || !startPosItemName_);
    if (!startPos_ && !startPosItemName_)
        startPosItemName_ = itemName_;

    // A waiting item with a known start is already shown there. One that starts at a slot stays
    // hidden, as its position is asked for in init.
    if (!waitingForOtherItemsScroll_)
        init();
    else if (startPos_)
        quad_->setPosition(*startPos_);
    else
        quad_->setVisible(false);
}

PickedInventoryItem::~PickedInventoryItem()
{
    // A quad still in the scene tree is marked rather than deleted, so the tree is not left with a
    // dangling child.
    if (quad_->getParent())
        quad_->markForDestruction();
    else
        delete quad_;
}

// Consumes the stored start data: places the quad, enters the start state and sets the spring off
// from the same point.
void PickedInventoryItem::init()
{
    const Vector3 pivot = pickedItemPoint(quad_->getPivot());
    Vector3 start;
    if (startPos_)
    {
        start = *startPos_;
        // This call also records in scrollPending_ whether the bar must scroll; slotTarget, which
        // setState uses, passes null and leaves the flag alone. Slot x 300, offset 10 and pivot 32
        // give a target x of 322.
        target_ = startState_ == PIS_FlyingToInventory
                      ? getItemPosFromInventory(itemName_, &scrollPending_) - inventoryOffset_ + pivot
                      : start;
    }
    else
    {
        ORB_CHECK(startPosItemName_);
        if (startPosItemName_)
            start = getItemPosFromInventory(*startPosItemName_, &scrollPending_) + pivot;
        target_ = start;
    }
    quad_->setPosition(start);
    quad_->setVisible(true);
    ORB_CHECK(startState_);
    // state_ is still PIS_None on a normal first start, so setState does not return early and the
    // spring constants get set.
    if (startState_)
        setState(*startState_);
    spring_.setPosition(start);
    startPos_.reset();
    startPosItemName_.reset();
    // From here on getStateOrInitState reports state_ instead of the planned state.
    startState_.reset();
}

void PickedInventoryItem::onOtherItemsScrollFinished()
{
    ORB_CHECK(waitingForOtherItemsScroll_);
    waitingForOtherItemsScroll_ = false;
    init();
}

Vector3 PickedInventoryItem::getItemPosFromInventory(const std::string& name, bool* scrollPending) const
{
    // An item the inventory lacks yields the origin, and *scrollPending keeps its old value.
    if (!items_.getInventory().hasItem(name))
        return Vector3();
    std::optional<std::array<float, 3>> position;
    bool scrolls = false;
    // The event carries pointers to the locals, which are read right after the call; an empty
    // position means that nothing filled it in.
    items_.getOwner().getFsm().processEvent(HudEvents::PreparePosForInventoryItem(name, &position, &scrolls));
    if (scrollPending)
        *scrollPending = scrolls;
    if (!position)
    {
        ORB_LOG_ERROR("%s::getItemPosFromInventory - can't acquire inventory item pos for item %s",
                      boost::core::demangle(typeid(*this).name()).c_str(), name.c_str());
        return Vector3();
    }
    return Vector3((*position)[0], (*position)[1], (*position)[2]);
}

Vector3 PickedInventoryItem::slotTarget() const
{
    const Vector3 slot = getItemPosFromInventory(itemName_, nullptr);
    const Vector2& pivot = quad_->getPivot();
    // Same sum as in init, but the offset and pivot apply to x and y alone; z is the slot's own.
    return Vector3(slot.x - inventoryOffset_.x + pivot.x, slot.y - inventoryOffset_.y + pivot.y, slot.z);
}

void PickedInventoryItem::useSpring(const FsmConfigValues::Spring& spring)
{
    spring_.setSpring(spring.stiffness, spring.damping, spring.mass);
    // The rest threshold belongs to the spring, so both change together.
    settleEps_ = spring.eps;
}

void PickedInventoryItem::setState(State state)
{
    // Asking for the current state again changes nothing, so running particles are not restarted.
    if (state == state_)
        return;
    quad_->setVisible(true);
    // The hidden combination result shows as soon as it stops waiting.
    quad_->setEnabled(state != PIS_WaitingForCombine);
    // Kept because the particle choice below depends on the state being left.
    const State previous = state_;
    state_ = state;
    switch (state)
    {
    case PIS_Attaching:
    case PIS_Held:
        // No target is set here: updatePlacement takes it from the cursor each frame.
        useSpring(config_.attach);
        break;
    case PIS_FlyingToCombine:
        useSpring(config_.combine);
        target_ = config_.combinePosition;
        break;
    case PIS_FlyingToInventory:
    case PIS_Arrived:
    case PIS_WaitingForCombine:
    case PIS_WaitingForMessageBox:
        useSpring(config_.detach);
        target_ = slotTarget();
        break;
    default:
        ORB_NOENTRY();
        break;
    }

    // Flying to the combination point shows the "pre" particles. The "post" particles belong to a
    // result leaving one of its two waiting states for the bar; an item dropped from the cursor
    // flies without any.
    if (state == PIS_FlyingToCombine)
        startParticles(config_.combinePreParticles);
    else if (state == PIS_FlyingToInventory &&
             (previous == PIS_WaitingForCombine || previous == PIS_WaitingForMessageBox))
        startParticles(config_.combinePostParticles);
    else
        stopParticles();
}

void PickedInventoryItem::startParticles(const std::string& layout)
{
    // At most one particle component is kept, and if loading fails the item simply has none.
    stopParticles();
    std::unique_ptr<ParticleMesh::Component> component = SceneUtils::loadParticlesComponent(layout.c_str(), 0.0f);
    // release gives the component up to the quad; particles_ is a plain pointer for marking it
    // later.
    if (component)
        particles_ = quad_->attachComponent(component.release());
}

void PickedInventoryItem::stopParticles()
{
    if (particles_)
        particles_->markForDestruction();
    particles_ = nullptr;
}

void PickedInventoryItem::updatePlacement(const Vector3& cursor, float dt)
{
    if (state_ == PIS_None)
    {
        ORB_CHECK(waitingForOtherItemsScroll_);
        return;
    }
    // A long frame counts as 0.1 s, so a 0.5 s hitch does not throw the spring far ahead.
    dt = std::min(dt, kLongestFrame);
    bool settleTest = false;
    switch (state_)
    {
    case PIS_Attaching:
    case PIS_Held:
        dt *= config_.attach.timeMul;
        target_ = cursor + config_.mouseDisplacement;
        settleTest = state_ == PIS_Attaching;
        break;
    case PIS_FlyingToInventory:
    case PIS_Arrived:
        dt *= config_.detach.timeMul;
        settleTest = state_ == PIS_FlyingToInventory;
        break;
    case PIS_FlyingToCombine:
        dt *= config_.combine.timeMul;
        items_.requestShowInventory();
        settleTest = true;
        break;
    case PIS_WaitingForCombine:
    case PIS_WaitingForMessageBox:
        // Zero time holds the spring still while waiting. The bar is requested every frame so that
        // it can be open when the result sets off.
        dt = 0.0f;
        items_.requestShowInventory();
        settleTest = true;
        break;
    default:
        ORB_NOENTRY();
        break;
    }
    // The factor slows the nearer part of a combination: at 0.5 a flight takes twice as long.
    dt *= speedFactor_;
    spring_.setTarget(target_);
    // Attaching, held and arrived pictures are put straight on the target. The flights travel by
    // the spring.
    if (state_ == PIS_Attaching || !settleTest)
        spring_.jumpToTarget();
    spring_.update(dt);

    if (settleTest && spring_.isResting(settleEps_))
    {
        if (state_ == PIS_Attaching)
        {
            setState(PIS_Held);
        }
        else if (state_ == PIS_FlyingToInventory)
        {
            bool fullyOpen = false;
            items_.getOwner().getFsm().processEvent(HudEvents::IsInventoryFullyOpen(&fullyOpen));
            // A picture resting at its slot stays there until the bar is fully open, as it would
            // otherwise vanish before the slot can be seen. A cutscene lifts this condition.
            if (fullyOpen || items_.getGame().isCutsceneActive())
                setState(PIS_Arrived);
        }
        else if (state_ == PIS_FlyingToCombine)
        {
            setState(PIS_Arrived);
        }
    }
    quad_->setPosition(spring_.getPosition());
    quad_->setEnabled(state_ != PIS_WaitingForCombine);
}

// Runs a copy of the spring, so the real flight is untouched. Call it after setState, which
// supplies the target and threshold. The result is spring time, without timeMul or speedFactor_.
float PickedInventoryItem::estimateFlightTime() const
{
    Gamecore::Damper<Vector3> spring = spring_;
    spring.setTarget(target_);
    float simulated = 0.0f;
    while (!spring.isResting(settleEps_))
    {
        // Ends the loop for a spring that would not come to rest.
        if (simulated >= kLongestFlightEstimate)
        {
            ORB_LOG_WARNING("flight of picked item '%s' does not settle in %g s; estimated as that", itemName_.c_str(),
                            kLongestFlightEstimate);
            return kLongestFlightEstimate;
        }
        spring.update(pickedItemEstimateStep);
        simulated += pickedItemEstimateStep;
    }
    return simulated;
}

// ---- effects ----

float PickedInventoryItem::effectWeight(const Effect& effect)
{
    const auto* entry = quad_->getAnimationController().findAnimationSet(effect.get());
    return entry ? entry->weight : 0.0f;
}

void PickedInventoryItem::setEffectWeight(const Effect& effect, float weight)
{
    if (auto* entry = quad_->getAnimationController().findAnimationSet(effect.get()))
        entry->weight = std::clamp(weight, 0.0f, 1.0f);
}

void PickedInventoryItem::removeEffect(const Effect& effect)
{
    quad_->getAnimationController().removeAnimationSet(effect.get());
}

void PickedInventoryItem::updateEffect(float dt)
{
    if (state_ == PIS_None)
    {
        ORB_CHECK(waitingForOtherItemsScroll_);
        return;
    }
    // At 0.25 per second, a frame of 0.1 s moves a weight by 0.025.
    const float step = dt * kEffectFadeRate;
    if (fadingIn_ && !effects_.empty())
    {
        bool done = true;
        for (std::size_t i = 0; i < effects_.size(); ++i)
        {
            // The last effect in the list is the newest: it rises while all the others sink.
            const bool newest = i + 1 == effects_.size();
            const float weight = effectWeight(effects_[i]) + (newest ? step : -step);
            setEffectWeight(effects_[i], weight);
            // Tests the unclamped weight: 0.99 + 0.025 gives 1.015, stored as 1 and counted as
            // done. The fade ends when every effect has reached its limit.
            done = done && (newest ? weight >= 1.0f : weight <= 0.0f);
        }
        if (done)
        {
            ORB_LOG_DEBUG("Fade In Done");
            fadingIn_ = false;
            for (std::size_t i = 0; i + 1 < effects_.size(); ++i)
            {
                setEffectWeight(effects_[i], 0.0f);
                removeEffect(effects_[i]);
            }
            // Only the newest effect survives the cross-fade. The older ones were taken off the
            // controller just before, while the list still held them.
            effects_.erase(effects_.begin(), effects_.end() - 1);
        }
    }
    // startEffect and clearEffects each set one fade flag and clear the other, so the two fades do
    // not run together.
    if (fadingOut_ && !effects_.empty())
    {
        bool done = true;
        for (const Effect& effect : effects_)
        {
            const float weight = effectWeight(effect) - step;
            setEffectWeight(effect, weight);
            done = done && weight <= 0.0f;
        }
        if (done)
        {
            ORB_LOG_DEBUG("Fade Out Done");
            fadingOut_ = false;
            for (const Effect& effect : effects_)
                removeEffect(effect);
            effects_.clear();
        }
    }
}

void PickedInventoryItem::startEffect(const Effect& effect)
{
    // A null effect leaves the running effects and fades as they are.
    if (!effect)
        return;
    fadingIn_ = true;
    fadingOut_ = false;
    auto it = std::find(effects_.begin(), effects_.end(), effect);
    if (it != effects_.end())
    {
        ORB_LOG_DEBUG("+++ Animation exists - moving to back");
        // Makes the effect the newest without touching its weight: starting A in [A, B, C] gives
        // [B, C, A], and A rises from where it stood.
        std::rotate(it, it + 1, effects_.end());
    }
    else
    {
        ORB_LOG_DEBUG("+++ Adding new animation");
        effects_.push_back(effect);
        // A new effect fades in from nothing.
        quad_->getAnimationController().addAnimationSet(effect->createInst(*quad_, nullptr), 0.0f);
    }
    // Known and new effects alike play from their beginning.
    quad_->getAnimationController().rewindAnimationSet(effect.get(), 0.0f);
    quad_->getAnimationController().playAnimationSet(effect.get(), std::nullopt);
}

void PickedInventoryItem::clearEffects()
{
    if (effects_.empty())
        return;
    // The effects stay listed until updateEffect has brought every weight down to 0.
    fadingIn_ = false;
    fadingOut_ = true;
}
}
