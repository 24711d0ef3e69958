/*
 * Runs the combination lock's scene and its play states. Puzzle keeps a view for each drum with a
 * continuous number, while the model holds only whole digits. Idle finds the drum under the cursor
 * and passes it to Rotate. On every update the drums nobody holds settle toward a digit, and then
 * all are redrawn.
 */
#include "game/src/spec/minigames/21_combination_lock/fsm/fsm_pz21.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/21_combination_lock/fsm/fsm_pz21_rotate.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21_drum.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <mutex>
#include <stdexcept>

namespace FsmStates::LocationStates::Puzzles::CombinationLock
{
namespace
{
using Model = Gamecore::Puzzles::CombinationLock::Model;
namespace Drum = Gamecore::Puzzles::CombinationLock::Drum;

const char* const rollAnimationPath = "/minigames/pz21_combination_lock/resources/roll";
const char* const openSound = "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_open";

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::CombinationLock::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, SolvedIdle, Solved> stateRegistrations;

}

Puzzle::Puzzle()
{
    // A missing clue or drum ends the set-up: the lock goes on with the drums found.
    runSetup([this] { setup(); }, SetupFailure::EndsSetup);
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

// Needs a model to be there. Without one, setup returns before it fills discs_ or loads the
// animation, so the update and the redraw stop before they get here.
Model& Puzzle::model() const
{
    return static_cast<Model&>(*getModel());
}

void Puzzle::setup()
{
    Gamecore::Section* section = getSection();
    if (!section || !getModel())
        return;
    hasClue_ = model().hasClue();
    discs_.clear();
    rollAnimation_ = AnimationSetMan::instance()->loadAnimationSet(rollAnimationPath);
    if (!rollAnimation_)
        throw std::runtime_error("no roll animation");
    // Held to the end of the set-up, so it covers both the scene lookups and the first redraw.
    const std::lock_guard lock(section->getViewLock());
    Scene2d* scene = section->getScene();
    if (!scene)
        return;
    SceneNode& root = scene->getWorld();
    Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("clue"), root).setVisible(hasClue_);
    for (std::uint32_t disc = 0; disc < model().getNumDiscs(); ++disc)
    {
        SceneObject2d& node = Helpers::getSceneNodeChecked<SceneObject2d>("disc%d", int(disc), root);
        SceneNode::Controller& controller = node.getAnimationController();
        // Clears whatever sets the node came with, leaving the roll as the only one on the drum.
        controller.removeAllAnimationSets();
        controller.addAnimationSet(rollAnimation_->createInst(node, nullptr), 1.0f);
        discs_.push_back({&node, float(model().getDigit(disc)), false});
    }
    // Looked up after the drums, so a missing lamp still leaves all of them usable. updateRolls
    // allows for lamp_ being null.
    lamp_ = &Helpers::getSceneNodeChecked<SceneObject2d>(CrcString("lamp"), root);
    updateRolls(false);
    initialized_ = true;
}

void Puzzle::updateRolls(bool fromModel)
{
    if (!rollAnimation_)
        return;
    const float length = rollAnimation_->getLength();
    for (std::uint32_t disc = 0; disc < discs_.size(); ++disc)
    {
        DiscView& view = discs_[disc];
        if (fromModel)
            view.number_ = float(model().getDigit(disc));
        // One pass of the animation is one turn of the drum, ten digits long. Number 5 shows the
        // middle of it and 2.5 a quarter, between digits 2 and 3.
        view.node->getAnimationController().evaluateAnimation(rollAnimation_.get(), length * view.number_ / 10.0f);
    }
    if (lamp_)
        lamp_->setVisible(model().isSolved());
}

// The view keeps the exact number, and the model gets the digit made from it. The comparison has
// to come before setDigit, or the digit would never seem to have changed. A disc without a view
// changes nothing and gives false.
bool Puzzle::setDiscNumber(std::uint32_t disc, float number)
{
    if (disc >= discs_.size())
        return false;
    discs_[disc].number_ = number;
    const std::uint32_t digit = Drum::digitOf(number);
    const bool changed = digit != model().getDigit(disc);
    model().setDigit(disc, digit);
    return changed;
}

float Puzzle::getDiscNumber(std::uint32_t disc) const
{
    return disc < discs_.size() ? discs_[disc].number_ : 0.0f;
}

// Marks the drum and its direct followers, not the followers of those. While marked they are left
// out of the settling on update, which would otherwise pull against the drag. Letting go takes a
// second call with false for the same disc.
void Puzzle::setGrabbed(std::uint32_t disc, bool grabbed)
{
    if (disc < discs_.size())
        discs_[disc].grabbed = grabbed;
    if (const auto* followers = Gamecore::Puzzles::Discs::followersOf(model().getConfig().getDependences(), disc))
        for (const Gamecore::Puzzles::Discs::Dependence& follower : *followers)
            if (follower.id_ < discs_.size())
                discs_[follower.id_].grabbed = grabbed;
}

// Where drums overlap, the one with the lowest index wins.
std::optional<std::uint32_t> Puzzle::findDiscAt(int x, int y) const
{
    for (std::uint32_t disc = 0; disc < discs_.size(); ++disc)
        if (discs_[disc].node->hitTest(float(x), float(y)))
            return disc;
    return std::nullopt;
}

void Puzzle::showHintAt(std::uint32_t disc)
{
    if (disc >= discs_.size())
        return;
    // The node's position is shifted by the section's left and top: x 100 with a left of 20 puts
    // the effect at 120.
    const Vector3& position = discs_[disc].node->getWorldPosition();
    const Gamecore::Section::Rect& inset = getSection()->getRect();
    postEvent(
        HudEvents::PlayHintVfx(std::nullopt, Vector2(position.x + float(inset.left), position.y + float(inset.top))));
}

void Puzzle::playSound(const char* path) const
{
    getGame().getRoot().playSfx(path);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    // With no drums found there is nothing to move, and the return comes before the section is
    // used, which may be the very thing that was absent at set-up.
    if (discs_.empty())
        return Fini::Result::unhandled();
    const std::lock_guard lock(getSection()->getViewLock());
    for (DiscView& view : discs_)
    {
        ORB_CHECK_AS(view.number_ >= 0.0f, "disc.number_ >= 0.f");
        if (!view.grabbed)
            view.number_ = Drum::settle(view.number_, event.dt);
    }
    updateRolls(false);
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    ORB_NOENTRY();
    return MinigameBase::react(event);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Fini::Result Active::afterSkip()
{
    // The skip changes the model's digits but not the numbers in the views, so these are taken
    // over first. Otherwise the drums would go on showing the old ones.
    ancestor<Puzzle>().updateRolls(true);
    return PuzzleActive::afterSkip();
}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, LocationEvents::MouseEvent, LocationEvents::UpdateCursor, HudEvents::HintRequested>(desc);
}

Fini::Result Idle::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind != FsmEvents::MouseEvent::LeftPress)
        return Fini::Result::unhandled();
    const std::optional<std::uint32_t> disc = puzzle_.findDiscAt(event.x, event.y);
    if (!disc)
        return Fini::Result::unhandled();
    // Negative coordinates are raised to 0 before the conversion to unsigned, where -5 would
    // become 4294967291.
    getFsm().setParameters(
        Rotate::Parameters{std::uint32_t(std::max(event.x, 0)), std::uint32_t(std::max(event.y, 0)), *disc});
    return transit<Rotate>();
}

Fini::Result Idle::react(const LocationEvents::UpdateCursor& event)
{
    if (!puzzle_.findDiscAt(event.x, event.y))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const HudEvents::HintRequested&)
{
    const std::optional<std::uint32_t> disc = puzzle_.model().findHintDisc();
    if (!disc)
        return Fini::Result::unhandled();
    // The hint is reported as used only after a drum to point at was found, so a request that
    // finds none isn't counted.
    puzzle_.showHintAt(*disc);
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), openSound) {}

void SolvedIdle::afterFinish()
{
    // The drums keep the numbers they show, as nothing is taken from the model here, and the lamp
    // is brought in line with the solved state.
    ancestor<Puzzle>().updateRolls(false);
}
}
