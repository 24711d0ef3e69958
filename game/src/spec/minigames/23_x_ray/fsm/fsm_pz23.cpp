/*
 * Finds the machine's scene objects and draws the model's state on them: switch looks, lamps, shot
 * effect and the two sliding pictures. Puzzle looks the nodes up once, in its constructor, and
 * later methods check what was found, so an incomplete scene stays playable. The states here read
 * the model to choose where play goes on, and refreshScene() redraws everything after a skip, on
 * finishing and once solved. The drawing methods take no lock themselves: the states calling them
 * hold viewLock() meanwhile.
 */
#include "game/src/spec/minigames/23_x_ray/fsm/fsm_pz23.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/23_x_ray/fsm/fsm_pz23_active.h"
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

namespace FsmStates::LocationStates::Puzzles::XRay
{
namespace
{
const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::XRay::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, Shot, Reward, SolvedIdle, Solved> stateRegistrations;

const char* const rewardAnimation = "/minigames/pz23_x_ray/resources/reward";

// Null is accepted, because a lamp or picture may not have been found during set-up.
void show(SceneObject2d* object, bool shown)
{
    if (object)
        object->setVisible(shown);
}
}

// The cast gives null for a model of another type, and setup() then leaves every node unset.
Puzzle::Puzzle() : model_(dynamic_cast<Model*>(getModel()))
{
    setup();
}

void Puzzle::setup()
{
    if (!model_)
        return;
    withScene([this](Scene2d& scene) {
        // A missing node ends the set-up where it was looked for; later states
        // use only what was found.
        runSetup(
            [&] {
                // Loaded first, because findNodes() attaches instances of this set to the
                // pictures. refreshScene() comes last, as it needs the nodes; a lookup that ends
                // the set-up skips it.
                reward_ = AnimationSetMan::instance()->loadAnimationSet(rewardAnimation);
                findNodes(scene.getWorld());
                refreshScene();
            },
            SetupFailure::EndsSetup);
    });
}

void Puzzle::findNodes(SceneNode& world)
{
    // Each kept as soon as found: a later one missing leaves the earlier in play.
    button_ = &Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("button_mask"), world);
    lightCorrect_ = &Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("light_correct"), world);
    lightWrong_ = &Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("light_wrong"), world);
    // Both pictures are looked up before either is stored, so they are kept together or not at
    // all. isCorrectReward() and rewardHintTarget() rely on this, as they test the right picture
    // alone.
    SceneObject2d& rewardCorrect = Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("reward_correct"), world);
    SceneObject2d& rewardWrong = Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("reward_wrong"), world);
    rewardCorrect_ = &rewardCorrect;
    rewardWrong_ = &rewardWrong;
    onFx_ = &Helpers::getSceneNodeChecked(CrcString("on_fx"), world);
    // The node stays enabled from here on but emits nothing: setShotEffect() later switches just
    // the emission.
    onFx_->setEnabled(true);
    ParticleMesh::setEmittingRecursive(*onFx_, false);
    if (reward_)
        for (SceneObject2d* picture : {rewardCorrect_, rewardWrong_})
        {
            // Sets already on the picture are removed, so that it carries the slide alone. Each
            // picture gets its own instance, while later calls name the shared set on that
            // picture's controller.
            picture->getAnimationController().removeAllAnimationSets();
            picture->getAnimationController().addAnimationSet(reward_->createInst(*picture, nullptr), 1.0f);
        }
    // Node names count from 1, the model's switches from 0: "switch01_on" belongs to switch 0.
    for (int n = 1; n <= int(model_->getSwitchCount()); ++n)
    {
        SwitchNodes nodes;
        nodes.on = &Helpers::getSceneNodeChecked<SceneObject2d>("switch0%d_on", n, world);
        nodes.off = &Helpers::getSceneNodeChecked<SceneObject2d>("switch0%d_off", n, world);
        nodes.mask = &Helpers::getSceneNodeChecked<SceneObject2d>("switch0%d_mask", n, world);
        // Added once all three nodes are found, so an entry holds no null pointer and its position
        // equals the model's switch index.
        switchNodes_.push_back(nodes);
    }
}

// The mutex is recursive, so code that already holds it may call hitsButton(), which locks it
// again.
std::recursive_mutex& Puzzle::viewLock() const
{
    return getSection()->getViewLock();
}

std::optional<std::size_t> Puzzle::findSwitch(const SceneObject2d* object) const
{
    if (!object)
        return std::nullopt;
    for (std::size_t i = 0; i < switchNodes_.size(); ++i)
    {
        const SwitchNodes& nodes = switchNodes_[i];
        if (object == nodes.mask || object == nodes.off || object == nodes.on)
            return i;
    }
    return std::nullopt;
}

void Puzzle::updateSwitchNodes()
{
    // Bounded by both counts, because the list is shorter than the model's when set-up ended at a
    // missing switch.
    for (std::size_t i = 0; i < switchNodes_.size() && i < model_->getSwitchCount(); ++i)
    {
        const bool on = model_->isSwitchOn(i);
        // One of the two looks is enabled at a time; switchHintTarget() reads this to find the one
        // in view.
        switchNodes_[i].on->setEnabled(on);
        switchNodes_[i].off->setEnabled(!on);
    }
}

// Length 0 of the set is the pushed-in pose, its full length the slid-out one. Without the set the
// picture is just made visible.
void Puzzle::slideOut(SceneObject2d& shown, SceneObject2d& other, bool instant)
{
    shown.setVisible(true);
    if (!reward_)
        return;
    // The other picture returns to its start pose, so the two are not out together. Its visibility
    // is left as it was.
    other.getAnimationController().stopAnimationSet(reward_.get());
    other.getAnimationController().rewindAnimationSet(reward_.get(), 0.0f);
    auto& controller = shown.getAnimationController();
    if (instant)
    {
        // Stopped before the jump to the end, so that a slide still running does not move the
        // picture on from there.
        controller.stopAnimationSet(reward_.get());
        controller.rewindAnimationSet(reward_.get(), reward_->getLength());
        return;
    }
    // Plays from 0 towards the end; retractRewards() starts at the full length and passes false as
    // the last argument to run back.
    controller.rewindAnimationSet(reward_.get(), 0.0f);
    controller.playAnimationSet(reward_.get(), false, true);
}

void Puzzle::showCorrectReward(bool instant)
{
    if (hasRewards())
        slideOut(*rewardCorrect_, *rewardWrong_, instant);
}

void Puzzle::showWrongReward(bool instant)
{
    if (hasRewards())
        slideOut(*rewardWrong_, *rewardCorrect_, instant);
}

void Puzzle::hideRewards()
{
    show(rewardCorrect_, false);
    show(rewardWrong_, false);
}

void Puzzle::refreshScene()
{
    showLights(false, false);
    updateSwitchNodes();
    // A solved machine keeps the right film in its viewer, taken or skipped.
    if (model_->isSolved())
        showCorrectReward(true);
    else
        hideRewards();
}

// Places both pictures without playing anything. The right one is merely rewound, not shown:
// refreshScene() has hidden it while the machine is unsolved.
void Puzzle::showSettingSwitches()
{
    if (!hasRewards())
        return;
    rewardWrong_->setVisible(true);
    if (!reward_)
        return;
    rewardCorrect_->getAnimationController().stopAnimationSet(reward_.get());
    rewardCorrect_->getAnimationController().rewindAnimationSet(reward_.get(), 0.0f);
    rewardWrong_->getAnimationController().stopAnimationSet(reward_.get());
    rewardWrong_->getAnimationController().rewindAnimationSet(reward_.get(), reward_->getLength());
}

// Starts from the pose showSettingSwitches() left, with the wrong picture fully out, so the slide
// back begins without a jump.
void Puzzle::retractRewards()
{
    if (!hasRewards() || !reward_)
        return;
    rewardCorrect_->getAnimationController().stopAnimationSet(reward_.get());
    rewardCorrect_->getAnimationController().rewindAnimationSet(reward_.get(), 0.0f);
    rewardWrong_->getAnimationController().rewindAnimationSet(reward_.get(), reward_->getLength());
    rewardWrong_->getAnimationController().playAnimationSet(reward_.get(), false, false);
}

void Puzzle::showLights(bool correct, bool wrong)
{
    show(lightCorrect_, correct);
    show(lightWrong_, wrong);
}

void Puzzle::setShotEffect(bool on)
{
    if (onFx_)
        ParticleMesh::setEmittingRecursive(*onFx_, on);
}

// Locks for itself, because the cursor reaction calls it without holding the lock.
bool Puzzle::hitsButton(int x, int y) const
{
    if (!button_)
        return false;
    const std::lock_guard lock(viewLock());
    return button_->hitTest(float(x), float(y));
}

// Adds the section's corner to the node's position: a node at x 100 in a section whose left edge
// is 50 gives 150. The caller holds the view lock while the position is read.
std::optional<Vector2> Puzzle::targetAt(const SceneObject2d* node) const
{
    if (!node)
        return std::nullopt;
    const Gamecore::Section::Rect& rect = getSection()->getRect();
    const Vector3& at = node->getWorldPosition();
    return Vector2(at.x + float(rect.left), at.y + float(rect.top));
}

// A switch whose nodes were not found gives no target, and the hint then falls back to the default
// answer.
std::optional<Vector2> Puzzle::switchHintTarget(std::size_t index) const
{
    if (index >= switchNodes_.size())
        return std::nullopt;
    const SwitchNodes& nodes = switchNodes_[index];
    return targetAt(nodes.on->isEnabled() ? nodes.on : nodes.off);
}

std::optional<Vector2> Puzzle::buttonHintTarget() const
{
    return targetAt(button_);
}

std::optional<Vector2> Puzzle::rewardHintTarget() const
{
    return targetAt(rewardCorrect_);
}

void Puzzle::playSound(const std::string& path) const
{
    getGame().getRoot().playSfx(path);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

// Runs at the start and again after each shot and each taken picture, so the model alone decides
// the next state. A wrong shot leaves it unsolved and returns to Active; a right one leads to
// Reward and, once the picture is taken, to SolvedIdle. Finished is tested first, since the later
// tests do not tell a finished game from a solved one.
Fini::Result Init::route(const Gamecore::PuzzleModel&)
{
    Puzzle& puzzle = ancestor<Puzzle>();
    Puzzle::Model& model = puzzle.model();
    if (model.isFinished())
        return transit<Solved>();
    if (!model.isSolved())
        return transit<Active>();
    // Without the pictures there is none to take: it is taken as a skip takes it.
    if (!model.isRewardTaken() && !puzzle.hasRewards())
        model.skip();
    // Read again instead of reusing the earlier answer, because skip() may just have changed it.
    if (model.isRewardTaken())
        return transit<SolvedIdle>();
    return transit<Reward>();
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Fini::Result Active::afterSkip()
{
    // The inner block releases the view lock before the base class goes on with the skip.
    Puzzle& puzzle = ancestor<Puzzle>();
    {
        const std::lock_guard lock(puzzle.viewLock());
        puzzle.refreshScene();
    }
    return PuzzleActive::afterSkip();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), std::string()) {}

void SolvedIdle::afterFinish()
{
    Puzzle& puzzle = ancestor<Puzzle>();
    const std::lock_guard lock(puzzle.viewLock());
    puzzle.refreshScene();
}

// Entered from Init for a game already finished or after SolvedIdle, so it redraws the scene
// without relying on what the previous state left.
Solved::Solved()
{
    Puzzle& puzzle = ancestor<Puzzle>();
    const std::lock_guard lock(puzzle.viewLock());
    puzzle.refreshScene();
}
}
