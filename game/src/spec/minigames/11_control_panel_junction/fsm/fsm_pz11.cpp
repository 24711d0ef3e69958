/*
 * Shows the gear model as scene nodes and keeps the two in step. Setup finds the nodes, aligns the
 * teeth of each gear chain and places the gears; after that each update moves the held gear to the
 * cursor and turns the others at the speeds the model gives. Taking a gear changes only this
 * state's record of what is held, while its peg stays in the model. Putting it down posts
 * GotoInit, and Init then refreshes places, depths and the sound loop. Nodes are changed under the
 * section's view lock.
 */
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11_states.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_gear_hint.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_teeth_alignment.h"

#include "engine/internals/animation/animation_inst.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::ControlPanelJunction
{
namespace
{
using namespace Gamecore::Puzzles::ControlPanelJunction;

// In the order the game's states are known to the machine.
const PuzzleDesc<Puzzle> puzzleRegistration(registration());
const Fini::StateRegistrations<Puzzle, Active, Init, Solved, SolvedIdle> stateRegistrations;

// The explore object of the laboratory whose power lights the panel.
const char* const laboratory = "13_main_room_3";
const char* const powerLever = "control_panel_fx";
// The gear whose belt is drawn.
constexpr std::uint32_t beltGear = 5;
// The belt's own animation runs ahead this far in the frame it appears.
constexpr int beltWarmUpSteps = 100;
constexpr float beltWarmUpStep = 0.016f;
constexpr float loopChangeFade = 0.3f;

// The cast is unchecked, so the base must be a minigame whose model is this puzzle's Model, and
// that model must already exist.
Model& gearModel(MinigameBase& base)
{
    return static_cast<Model&>(*base.getModel());
}

void setChildrenVisible(SceneNode& node, bool visible)
{
    for (SceneNode& child : node.getChildren())
    {
        if (SceneObject2d* object = child.asObject2d())
            object->setVisible(visible);
        else
            child.setEnabled(visible);
    }
}

// The index is read from the object's name: gear_07 gives 7 with the gear pattern, while peg_03
// does not match and quietly gives none. With 10 gears, gear_12 matches but is out of range, so it
// fails the check and gives none too.
std::optional<std::uint32_t> readIndex(const SceneObject2d* object, const char* pattern, std::uint32_t count,
                                       const char* check)
{
    int index = -1;
    if (!object || std::sscanf(object->getName().text.c_str(), pattern, &index) != 1)
        return std::nullopt;
    const bool valid = index >= 0 && std::uint32_t(index) < count;
    ORB_CHECK_AS(valid, check);
    if (!valid)
        return std::nullopt;
    return std::uint32_t(index);
}
}

Puzzle::Puzzle() : model_(gearModel(*this))
{
    runSetup([this] {
        if (Gamecore::Section* section = getSection())
        {
            const std::lock_guard lock(section->getViewLock());
            // Without an initialised view scene_ stays null and no gear gets a node; the teeth
            // below are still aligned, as that needs the model alone.
            scene_ = section->isViewInited() ? section->getScene() : nullptr;
            initNodes();
        }
        // One set serves the whole loop: a chain aligned from its first gear marks its members, so
        // gears 0, 1 and 2 meshed together are handled once, starting from 0.
        GearSet visited;
        for (std::uint32_t gear = 0; gear < model_.getConfig().getNumGears(); ++gear)
            if (!visited.count(gear))
                TeethAlignment(model_, takenGears_).alignGearChain(gear, false, visited);
        updateGearNodes();
    });
}

Puzzle::~Puzzle()
{
    // The root plays the loop, not this state, so without this stop it would go on after the
    // puzzle is left.
    if (gearsSoundId_)
        getGame().getRoot().stopSfx(*gearsSoundId_, model_.getConfig().exitFadeTime_);
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested, PuzzleEvents::GotoInit,
                       PuzzleEvents::Reinit>(desc);
}

// Call it with the view lock held: it moves and hides nodes without taking the lock itself.
void Puzzle::initNodes()
{
    LoggerPrefix prefix("%s::initNodes()", className().c_str());
    const Config& config = model_.getConfig();
    // Sized before the scene test, so the list has one entry per gear even with no scene, and
    // later loops just skip the null ones.
    gearNodes_.assign(config.getNumGears(), nullptr);
    if (!scene_)
        return;
    SceneNode& root = scene_->getWorld();
    for (std::uint32_t gear = 0; gear < config.getNumGears(); ++gear)
        gearNodes_[gear] = Helpers::getSceneNodeSoftChecked<SceneObject2d>("gear_%02d", int(gear), root);
    for (std::uint32_t peg = 0; peg < config.getNumPegs(); ++peg)
        if (SceneObject2d* node = Helpers::getSceneNodeSoftChecked<SceneObject2d>("peg_%02d", int(peg), root))
        {
            const PegConfig& at = config.getPeg(peg);
            node->setPosition(Vector3(at.x, at.y, node->getPosition().z));
        }
    beltNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("belt"), root);
    if (beltNode_)
        beltNode_->setVisible(false);
    lightNode_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("fx_light"), root);
    if (lightNode_)
        lightNode_->setVisible(isPowerOn());
}

// A missing link on the way from the location to the lever counts as no power, and so does a lever
// still changing state. initNodes asks once, so the light shows the power as it was at setup.
bool Puzzle::isPowerOn() const
{
    Gamecore::LocationBase* location = getGame().getModel().getLocation(laboratory);
    Gamecore::Section* main = location ? location->getMainSection() : nullptr;
    Gamecore::Sections::Explore* explore = main ? main->getExplore() : nullptr;
    const Gamecore::Sections::ExploreObject* lever = explore ? explore->getObject(powerLever) : nullptr;
    return lever && !lever->isChangingState() && lever->getCurrentState() &&
           lever->getCurrentState()->getName() == "on";
}

SceneObject2d* Puzzle::getGearNode(std::uint32_t gear) const
{
    return gear < gearNodes_.size() ? gearNodes_[gear] : nullptr;
}

std::optional<std::uint32_t> Puzzle::gearOf(const SceneObject2d* object) const
{
    return readIndex(object, "gear_%02d", model_.getConfig().getNumGears(),
                     "(index >= 0) && (uint(index) < cfg.getNumGears())");
}

std::optional<std::uint32_t> Puzzle::pegOf(const SceneObject2d* object) const
{
    return readIndex(object, "peg_%02d", model_.getConfig().getNumPegs(),
                     "(index >= 0) && (uint(index) < cfg.getNumPegs())");
}

void Puzzle::playSound(const std::string& name) const
{
    if (!name.empty())
        getGame().getRoot().playSfx(name);
}

Vector2 Puzzle::pegPosition(std::uint32_t peg) const
{
    const PegConfig& at = model_.getConfig().getPeg(peg);
    return Vector2(at.x, at.y);
}

// Sorts the gears by their visual x and gives each the next depth. With x of 300, 100 and 200 for
// gears 0, 1 and 2, gear 1 gets leftZ_, gear 2 leftZ_ + zStep_ and gear 0 leftZ_ + 2 * zStep_. The
// taken gear is left out, as its node follows the cursor at a raised depth.
void Puzzle::updateGearNodes()
{
    std::vector<std::pair<float, std::uint32_t>> byX;
    for (std::uint32_t gear = 0; gear < gearNodes_.size(); ++gear)
        if (gearNodes_[gear] && takenGear_ != gear)
            byX.emplace_back(model_.getGearPositionVisual(gear).x, gear);
    std::stable_sort(byX.begin(), byX.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!byX.empty())
    {
        const std::lock_guard lock(getSection()->getViewLock());
        const Config& config = model_.getConfig();
        float z = config.leftZ_;
        for (const auto& [x, gear] : byX)
        {
            const Vector2 at = model_.getGearPositionVisual(gear);
            gearNodes_[gear]->setPosition(Vector3(at.x, at.y, z));
            updateGearAnimation(gear);
            z += config.zStep_;
        }
    }
    updateGearsSound();
}

void Puzzle::updateGearsSound()
{
    RootBase& root = getGame().getRoot();
    const std::string& name = model_.getConfig().getGearsSoundName(model_.countRotatingGears(takenGears_));
    // A loop that already has the wanted name plays on, so calls that do not change the choice do
    // not restart it.
    if (gearsSoundId_ && root.getSfxName(*gearsSoundId_) == name)
        return;
    if (gearsSoundId_)
        root.stopSfx(*gearsSoundId_, loopChangeFade);
    gearsSoundId_.reset();
    if (!name.empty())
        gearsSoundId_ = root.playSfx(name, true, true);
}

void Puzzle::updateGearAnimation(std::uint32_t gear)
{
    SceneObject2d* node = getGearNode(gear);
    if (!node)
        return;
    // Turns the model's frame into clip time, so clips of different lengths follow the same gear:
    // frame 6 of 24 is 0.25, which sets a clip of length 2 to 0.5. numAnimFrames_ must not be
    // zero.
    const float fraction = model_.getGearFrame(gear) / float(model_.getConfig().getGear(gear).numAnimFrames_);
    for (auto& slot : node->getAnimationController().getSlots())
        if (slot)
        {
            const float length = slot->instance->getLength();
            slot->instance->setTime(std::clamp(fraction * length, 0.0f, length));
        }
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    if (Gamecore::Section* section = getSection())
    {
        const std::lock_guard lock(section->getViewLock());
        if (takenGear_)
            if (SceneObject2d* node = getGearNode(*takenGear_))
            {
                const Vector2& cursor = getGame().getRoot().getMousePos();
                node->setPosition(Vector3(cursor.x, cursor.y, node->getPosition().z));
            }
        bool turned = false;
        // A taken gear stands still: it is left out of the speeds.
        const std::vector<float>& speeds = model_.getGearSpeeds(takenGears_);
        for (std::uint32_t gear = 0; gear < gearNodes_.size() && gear < speeds.size(); ++gear)
            if (gearNodes_[gear] && model_.advanceGear(gear, speeds[gear] * event.dt))
            {
                updateGearAnimation(gear);
                turned = true;
            }
        if (turned && beltNode_)
        {
            // The old visibility is read first, because the warm-up is due only when the belt goes
            // from hidden to shown. It then adds 100 * 0.016 = 1.6 of scene time within one frame.
            const bool wasVisible = beltNode_->isVisible();
            const bool visible = beltGear < speeds.size() && std::abs(speeds[beltGear]) >= standingSpeed;
            beltNode_->setVisible(visible);
            if (visible && !wasVisible && scene_)
                for (int step = 0; step < beltWarmUpSteps; ++step)
                    scene_->update(beltWarmUpStep);
        }
    }
    MinigameBase::react(event);
    return Fini::Result::unhandled();
}

// Expects empty hands and a gear of type GT_Free. The model keeps the gear's peg, so unless
// another peg is set, putGear returns it to where it came from.
void Puzzle::takeGear(std::uint32_t gear)
{
    ORB_CHECK(!takenGear_);
    ORB_CHECK_AS(model_.getConfig().getGear(gear).type_ == GT_Free, "cfg.getGear(idxGear).type_ == GT_Free");
    // Both records are set before updateGearNodes runs: takenGear_ keeps the node out of the depth
    // sort, and takenGears_ is what the count that picks the loop is given.
    takenGear_ = gear;
    takenGears_.insert(gear);
    if (SceneObject2d* node = getGearNode(gear))
    {
        const std::lock_guard lock(getSection()->getViewLock());
        Vector3 position = node->getPosition();
        position.z += model_.getConfig().takenZOffset_;
        node->setPosition(position);
        // With picking off, the held gear under the cursor does not cover the peg below it, so a
        // click can reach that peg.
        node->setPickableOverride(false);
        setChildrenVisible(*node, false);
        playSound(model_.getConfig().pickSound_);
    }
    updateGearNodes();
}

// Does nothing when no gear is held. The node is left at the cursor's place until Init calls
// updateGearNodes, which sets it on its peg.
void Puzzle::putGear()
{
    if (!takenGear_)
        return;
    const std::uint32_t gear = *takenGear_;
    if (SceneObject2d* node = getGearNode(gear))
    {
        const std::lock_guard lock(getSection()->getViewLock());
        Vector3 position = node->getPosition();
        position.z -= model_.getConfig().takenZOffset_;
        node->setPosition(position);
        node->setPickableOverride(true);
        setChildrenVisible(*node, true);
    }
    // The gear must leave takenGears_ before the alignment, which is handed that set and would
    // otherwise still see the gear as held.
    takenGears_.erase(gear);
    takenGear_.reset();
    alignGearChain(gear, true);
    playSound(model_.getConfig().putSound_);
    postEvent(PuzzleEvents::GotoInit());
}

void Puzzle::alignGearChain(std::uint32_t gear, bool useTurningReference)
{
    GearSet visited;
    TeethAlignment(model_, takenGears_).alignGearChain(gear, useTurningReference, visited);
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const std::optional<GearHint> hint = chooseGearHint(model_);
    if (!hint)
        return MinigameBase::react(event);
    // The id ties a finished first flight to its pair of pegs, so several hints can be under way
    // at once. The first flight ends at the source peg and reports back through the callback.
    const std::uint32_t id = nextHintId_++;
    gearHints_[id] = {hint->source, hint->destination};
    postEvent(HudEvents::PlayHintVfx(std::nullopt, pegPosition(hint->source), this, std::int32_t(id)));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

// The second leg: from the gear that must move to where one of its size belongs.
void Puzzle::onHintVfxFlyFinished(std::int32_t hintId)
{
    const auto hint = gearHints_.find(std::uint32_t(hintId));
    if (hint == gearHints_.end())
        return;
    const auto [source, destination] = hint->second;
    gearHints_.erase(hint);
    postEvent(HudEvents::PlayHintVfx(pegPosition(source), pegPosition(destination)));
}

Fini::Result Puzzle::react(const PuzzleEvents::GotoInit&)
{
    // Init and Active have their own reactions to GotoInit, so its arrival here is marked as
    // unexpected.
    ORB_NOENTRY();
    return Fini::Result::handled();
}

Fini::Result Puzzle::react(const PuzzleEvents::Reinit&)
{
    return restart();
}
}
