/*
 * Runs the safe's states around one model: Puzzle holds the scene nodes, the hint and the judging
 * of turns, while its inner states take the input. Init draws the model's state, and Idle waits
 * for a left press on the handle and hands the cursor's point to Rotate. Rotate reports a finished
 * turn through commitTurn, which changes the model, plays the sounds and redraws the handle and
 * lamps. The hint runs beside this in Puzzle, started by a request and faded in and out by the
 * frame updates.
 */
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18_rotate.h"
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"

#include <cmath>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::SimpleSafe
{
namespace
{
using Gamecore::Puzzles::SimpleSafe::Config;
using Gamecore::Puzzles::SimpleSafe::handlePositions;
using Gamecore::Puzzles::SimpleSafe::RD_CW;
using Model = Gamecore::Puzzles::SimpleSafe::Model;

const char* const stepAnimationPath = "/minigames/pz18_simple_safe/resources/step";
const char* const rightSound = "/sound/sfx/minigames/pz18_simple_safe/sfx_safe_right";
const char* const wrongSound = "/sound/sfx/minigames/pz18_simple_safe/sfx_safe_wrong";
const char* const metalBoxSound = "/sound/sfx/09_main_room_1/sfx_metalbox_open";

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::SimpleSafe::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, SolvedIdle, Solved> stateRegistrations;

constexpr float twoPi = 6.2831855f;

// A turn of position steps clockwise on screen about z.
Quaternion handleTurn(std::uint32_t position)
{
    // A quaternion takes half the angle: with 60 positions, position 15 is a quarter turn, so half
    // is pi/4 and both z and w are about 0.707.
    const float half = float(position) * twoPi / float(handlePositions) * 0.5f;
    return Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half));
}
}

Puzzle::Puzzle() : hintAlpha_(Vector1(0.0f), Vector1(0.0f), 1.0f)
{
    if (getModel())
        hintAlpha_.speed(model().getConfig().getHintFadeSpeed());
    runSetup([this] { setup(); });
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

// Needs a model to be present; callers that may run without one test getModel() first.
Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

void Puzzle::setup()
{
    withScene(
        [this](Scene2d& scene) {
            SceneNode& root = scene.getWorld();
            handle_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("handle"), root);
            hintArrowCw_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("hint_rotate_cw"), root);
            hintArrowCcw_ = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("hint_rotate_ccw"), root);
            // The arrows start fully transparent, since only a hint fades one in.
            for (SceneObject2d* arrow : {hintArrowCw_, hintArrowCcw_})
                if (arrow)
                    arrow->setAlphaBase(0.0f);
            stepAnim_ = AnimationSetMan::instance()->loadAnimationSet(stepAnimationPath);
            for (std::uint32_t step = 0; step < model().getNumSteps(); ++step)
            {
                SceneNode* node = Helpers::getSceneNodeSoftCheckedFormatted("step%d", int(step), root);
                if (node && stepAnim_)
                {
                    SceneNode::Controller& controller = node->getAnimationController();
                    // The node's own animation sets are removed first, so that the shared step
                    // animation is the only one left to play.
                    controller.removeAllAnimationSets();
                    controller.addAnimationSet(stepAnim_->createInst(*node, nullptr), 1.0f);
                }
                // A null is stored for a lamp that can't be used, so that the index into
                // stepNodes_ stays the step's number.
                stepNodes_.push_back(stepAnim_ ? node : nullptr);
            }
        },
        SceneTaken::AsHeld);
}

void Puzzle::setHandleRotation(std::uint32_t position)
{
    if (handle_)
        handle_->setRotation(handleTurn(position));
}

// Safe to call at any time after setup, as it only copies the model into the scene: whatever the
// handle showed during a turn is replaced by the model's position.
void Puzzle::refreshView()
{
    const Model& shown = model();
    setHandleRotation(shown.getRotation());
    // The last argument is true for steps already done: with getStep() at 2, lamps 0 and 1 get
    // true and the rest false.
    for (std::uint32_t step = 0; step < stepNodes_.size(); ++step)
        if (SceneNode* lamp = stepNodes_[step])
            lamp->getAnimationController().playAnimationSet(stepAnim_.get(), false, step < shown.getStep());
}

void Puzzle::commitTurn(RotationDir dir, std::uint32_t position)
{
    Model& safe = model();
    if (safe.isSolved())
        return;
    // Read before setRotation, which may start the combination over and lose the count.
    const bool hadProgress = safe.getStep() != 0;
    // A wrong turn is heard only if it cost some progress; at the first step it passes in silence.
    if (safe.setRotation(position, dir))
        playSound(rightSound);
    else if (hadProgress)
    {
        playSound(wrongSound);
        playSound(metalBoxSound);
    }
    refreshView();
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

void Puzzle::updateHintFade(float dt)
{
    // Read from the config on every update, so a changed speed takes effect at once.
    hintAlpha_.speed(model().getConfig().getHintFadeSpeed());
    hintAlpha_.update(dt);
    const float alpha = hintAlpha_.current_.x;
    // Only the chosen arrow gets the alpha. If a new hint picks the other direction in mid-fade,
    // the old arrow vanishes at once.
    for (SceneObject2d* arrow : {hintArrowCw_, hintArrowCcw_})
        if (arrow)
            arrow->setAlphaBase(arrow == hintArrow_ ? alpha : 0.0f);
    // The show time runs only once the arrow is fully visible: a time of 2 s means 2 s after the
    // fade-in ends. A cleared hintShowing_ keeps the fade-out from being started again.
    if (alpha != 1.0f || !hintShowing_)
        return;
    hintTimeLeft_ -= dt;
    if (hintTimeLeft_ <= 0.0f)
    {
        hintShowing_ = false;
        hintAlpha_.setTarget(Vector1(0.0f), false);
    }
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    if (getModel())
        updateHintFade(event.dt);
    MinigameBase::react(event);
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const Model& safe = model();
    // Checked before the steps are indexed, because a solved safe has no next step to show, and
    // the effect's place is worked out from the handle.
    if (safe.isSolved() || !handle_)
        return MinigameBase::react(event);
    const Config& config = safe.getConfig();
    const Config::RotationStep& step = config.getSteps()[safe.getStep()];
    hintArrow_ = step.dir_ == RD_CW ? hintArrowCw_ : hintArrowCcw_;
    hintAlpha_.setTarget(Vector1(1.0f), false);
    hintTimeLeft_ = config.getHintShowTime();
    hintShowing_ = true;

    // Where the handle's zero point stands once the handle is at the step's position.
    const Vector2 fromPivot = config.getHandleZeroPos() - handle_->getPivot();
    // With 60 positions, step value 15 is a quarter turn: an offset of (0, -100), straight above
    // the pivot, becomes (100, 0), to its right.
    const float angle = twoPi * float(step.value) / float(handlePositions);
    const Vector2 turned(fromPivot.x * std::cos(angle) - fromPivot.y * std::sin(angle),
                         fromPivot.x * std::sin(angle) + fromPivot.y * std::cos(angle));
    const Vector3& centre = handle_->getWorldPosition();
    // The turned offset is relative to the pivot, so the handle's world position is added to place
    // the effect.
    postEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(centre.x, centre.y) + turned, nullptr, 0,
                                     config.getExtraPlayTime()));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
    // Runs on each entry, also when Rotate comes back here, so a handle moved without its turn
    // being judged returns to the model's position.
    ancestor<Puzzle>().refreshView();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, LocationEvents::MouseEvent, LocationEvents::UpdateCursor>(desc);
}

// False without a handle, so the safe then takes no press and shows no cursor of its own.
bool Idle::overHandle(int x, int y) const
{
    const SceneObject2d* handle = puzzle_.handle();
    return handle && handle->hitTest(float(x), float(y));
}

Fini::Result Idle::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind != FsmEvents::MouseEvent::LeftPress || !overHandle(event.x, event.y))
        return Fini::Result::unhandled();
    // Set before the transition, because Rotate reads them in its constructor. The direction is
    // left empty: it is known only once the handle has moved.
    getFsm().setParameters(Rotate::Parameters{std::nullopt, Vector2(float(event.x), float(event.y))});
    return transit<Rotate>();
}

Fini::Result Idle::react(const LocationEvents::UpdateCursor& event)
{
    if (!overHandle(event.x, event.y))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), sharedSolvedSound) {}

void SolvedIdle::afterFinish()
{
    ancestor<Puzzle>().refreshView();
}
}
