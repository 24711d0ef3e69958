/*
 * Drives the valve puzzle from model state to scene and sound. Puzzle is the parent state and owns
 * the node animation and one sound slot per pipe, while its child states decide when these change.
 * A click reaches Active, which has Puzzle flip the model and retarget what differs, then transits
 * to Init, whose constructor calls refresh() to bring angles, emitters and loops in line with the
 * model. Update events step the animation under the section's view lock. Without a model neither
 * animation nor slots exist, so refresh(), hints and the switch lookup test animation_ first.
 */
#include "game/src/spec/minigames/26_pipes/fsm/fsm_pz26.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

namespace FsmStates::LocationStates::Puzzles::Pipes
{
namespace
{
using Gamecore::Puzzles::Pipes::Config;
using Model = Gamecore::Puzzles::Pipes::Model;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::Pipes::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Solved, SolvedIdle> stateRegistrations;

void setVisible(SceneNode& node, bool visible)
{
    if (SceneObject2d* object = node.asObject2d())
        object->setVisible(visible);
    else
        SceneObject2d::applyVisibility(node, visible);
}
}

Puzzle::Puzzle()
{
    // Without a model animation_ stays null and the slots stay empty: refresh() returns before
    // indexing waterSounds_, and the destructor finds nothing to stop.
    if (!getModel())
        return;
    waterSounds_.assign(model().getPipeCount(), std::nullopt);
    setup();
}

Puzzle::~Puzzle()
{
    stopWaterSounds();
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

std::recursive_mutex& Puzzle::viewLock() const
{
    return getSection()->getViewLock();
}

float Puzzle::switchAngle(std::size_t switchIndex) const
{
    // The configured angles are radians by this point: the fixture in pipes_test.cpp writes
    // angle_closed='90' and reads back a target of pi/2.
    const Gamecore::Puzzles::Pipes::SwitchConfig& configured = model().getConfig().getSwitch(switchIndex);
    return model().isSwitchOpen(switchIndex) ? configured.angleOpen_ : configured.angleClosed_;
}

void Puzzle::setup()
{
    const LoggerPrefix prefix("%s::setup()", className().c_str());
    const Model& shown = model();
    const Config& config = shown.getConfig();
    // Slots stay null when the view is not up or a node is missing, so index i still means switch
    // i or pipe i and the changers work without a scene.
    std::vector<SceneNode*> switches(config.getSwitchCount(), nullptr);
    std::vector<SceneNode*> waters(config.getPipeCount(), nullptr);
    Gamecore::Section* section = getSection();
    const std::lock_guard lock(viewLock());
    if (Scene2d* scene = section->isViewInited() ? section->getScene() : nullptr)
    {
        SceneNode& root = scene->getWorld();
        for (std::size_t i = 0; i < switches.size(); ++i)
            switches[i] = Helpers::getSceneNodeSoftCheckedFormatted("switch_%d", int(i), root);
        // Water starts hidden; refresh() shows it where the pipe pours, so a pipe already solved
        // on entry stays hidden until it first pours.
        for (std::size_t i = 0; i < waters.size(); ++i)
            if ((waters[i] = Helpers::getSceneNodeSoftCheckedFormatted("water_%d", int(i), root)))
                setVisible(*waters[i], false);
    }
    animation_ = std::make_unique<PipesAnimation>(std::move(switches), std::move(waters));
    // Each changer starts at its own target, so nothing turns or fades on entry.
    for (std::size_t i = 0; i < config.getSwitchCount(); ++i)
        animation_->startSwitch(i, switchAngle(i), config.getRotationSpeed());
    for (std::size_t i = 0; i < config.getPipeCount(); ++i)
        animation_->startWater(i, shown.isPipeSolved(i) ? 0.0f : 1.0f, config.getWaterFadeSpeed());
}

// Steps the animation whichever child state is active, so a fade begun by the winning click goes
// on after the win. The base reaction's result is dropped.
Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    if (animation_)
    {
        const std::lock_guard lock(viewLock());
        animation_->step(event.dt);
    }
    return Fini::Result::unhandled();
}

// Points at the first switch, in full-solution order, that is still open and has a node. With the
// solution 0, 2, 3 and switch 0 closed, 0 is skipped and 2 gets the effect. If none qualifies, the
// base class answers.
Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    if (animation_)
        for (const std::uint32_t switchIndex : model().getConfig().getFullSolution())
        {
            const SceneNode* node = animation_->getSwitchNode(switchIndex);
            if (!node || !model().isSwitchOpen(switchIndex))
                continue;
            const Vector3& at = node->getPosition();
            postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(at.x, at.y)));
            postEvent(HudEvents::NotifyHintUsed());
            return Fini::Result::handled();
        }
    return MinigameBase::react(event);
}

std::optional<std::size_t> Puzzle::findSwitch(const SceneObject2d* object) const
{
    // The null test matters because a missing switch node is also null: a null object would
    // otherwise match that slot.
    if (!object || !animation_)
        return std::nullopt;
    for (std::size_t i = 0; i < animation_->getSwitchCount(); ++i)
        if (animation_->getSwitchNode(i) == object)
            return i;
    return std::nullopt;
}

void Puzzle::playSwitchSound(std::size_t switchIndex)
{
    const std::uint32_t switchGroupId = model().getConfig().getSwitch(switchIndex).group_;
    if (switchGroupId < Const::sfxSwitch.size())
        getGame().getRoot().playSfx(Const::sfxSwitch[switchGroupId]);
    else if (!switchSoundMissingLogged_)
    {
        // The flag keeps a group past the table from being reported on each click; it lasts as
        // long as this Puzzle object.
        ORB_CHECK_AS(switchGroupId < Const::sfxSwitch.size(), "switchGroupId < ARRAY_SIZE(Const::sfxSwitch)");
        switchSoundMissingLogged_ = true;
    }
}

// Needs animation_, which holds for an index obtained from findSwitch(), since that returns none
// without it.
void Puzzle::toggleSwitch(std::size_t switchIndex)
{
    playSwitchSound(switchIndex);
    Model& changed = model();
    const std::size_t switchCount = changed.getConfig().getSwitchCount();
    const std::size_t pipeCount = changed.getPipeCount();
    // A flip hits a whole group and a pipe may have several solutions, so effects are found by
    // comparing state before and after. A pipe solved by 2 or by 1 and 3 stays solved when 2 opens
    // while 1 and 3 are closed.
    std::vector<bool> wasOpen(switchCount);
    std::vector<bool> wasSolved(pipeCount);
    for (std::size_t i = 0; i < switchCount; ++i)
        wasOpen[i] = changed.isSwitchOpen(i);
    for (std::size_t i = 0; i < pipeCount; ++i)
        wasSolved[i] = changed.isPipeSolved(i);
    changed.toggleSwitchGroup(switchIndex);
    for (std::size_t i = 0; i < switchCount; ++i)
        if (changed.isSwitchOpen(i) != wasOpen[i])
            animation_->retargetSwitch(i, switchAngle(i));
    for (std::size_t i = 0; i < pipeCount; ++i)
    {
        const bool solved = changed.isPipeSolved(i);
        if (solved != wasSolved[i] && animation_->getWaterNode(i))
            animation_->retargetWater(i, solved ? 0.0f : 1.0f);
    }
}

void Puzzle::refresh()
{
    if (!animation_)
        return;
    const Model& shown = model();
    const std::lock_guard lock(viewLock());
    for (std::size_t i = 0; i < shown.getConfig().getSwitchCount(); ++i)
    {
        animation_->retargetSwitch(i, switchAngle(i));
        animation_->showSwitch(i);
    }
    for (std::size_t i = 0; i < shown.getPipeCount(); ++i)
    {
        const bool solved = shown.isPipeSolved(i);
        if (SceneNode* water = animation_->getWaterNode(i))
        {
            // Solved water is not hidden, since that would cut off its fade; only its emitters
            // stop.
            if (!solved)
                setVisible(*water, true);
            ParticleMesh::setEmittingRecursive(*water, !solved);
        }
        refreshWaterSound(i, solved);
    }
}

void Puzzle::refreshWaterSound(std::size_t pipeIndex, bool solved)
{
    // A held handle means a loop was started and not yet told to stop. Acting only when slot and
    // pipe state disagree lets refresh() run repeatedly without restarting loops.
    std::optional<int>& playing = waterSounds_[pipeIndex];
    if (solved && playing)
    {
        getGame().getRoot().stopSfx(*playing, model().getConfig().getSoundFadeTime());
        playing.reset();
    }
    else if (!solved && !playing)
    {
        if (pipeIndex < Const::sfxLoopedWaterFromPipe.size())
            playing = getGame().getRoot().playSfx(Const::sfxLoopedWaterFromPipe[pipeIndex], false, true);
        else if (!waterSoundMissingLogged_)
        {
            // Past the table the slot stays empty, so later refreshes come back here while the
            // pipe pours; the flag limits the message to one.
            ORB_CHECK_AS(pipeIndex < Const::sfxLoopedWaterFromPipe.size(),
                         "idxPipe < ARRAY_SIZE(Const::sfxLoopedWaterFromPipe)");
            waterSoundMissingLogged_ = true;
        }
    }
}

void Puzzle::stopWaterSounds()
{
    for (std::optional<int>& playing : waterSounds_)
        if (playing)
        {
            getGame().getRoot().stopSfx(*playing, model().getConfig().getSoundFadeTime());
            playing.reset();
        }
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    ancestor<Puzzle>().refresh();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()), puzzle_(ancestor<Puzzle>())
{
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result Active::react(const MinigameEvents::Obj2dClick& event)
{
    const std::optional<std::size_t> switchIndex = puzzle_.findSwitch(event.object);
    if (!switchIndex)
        return Fini::Result::unhandled();
    // This changes the model, the animation targets and the valve sound; emitters and loops follow
    // only through the refresh() that entering Init runs.
    puzzle_.toggleSwitch(*switchIndex);
    return transit<Init>();
}

Fini::Result Active::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!puzzle_.findSwitch(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), Const::sfxWin) {}
}
