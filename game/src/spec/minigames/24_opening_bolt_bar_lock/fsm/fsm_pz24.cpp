/*
 * Builds the lock's scene from the configuration and moves its objects: in each slot a lock part
 * hangs below a spring, and one lock-pick goes from slot to slot and lifts the part. Building
 * comes first, because later positions are reckoned from the heights measured there; it also puts
 * back the model's current and pushed slots. Sideways moves are started once and carried on by
 * each Update, while lifts and releases take effect at once. The pushed flags of the slot views
 * decide where a hint points.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24_active.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24_solved_idle.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/section.h"

#include <cmath>

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
namespace
{
using Gamecore::Puzzles::OpeningBoltBarLock::LockpickDesc;
using Gamecore::Puzzles::OpeningBoltBarLock::SlotDesc;

// Active is a default child before Init: the one registered last is entered.
const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::OpeningBoltBarLock::registration());
const Fini::StateRegistrations<Puzzle, Active, Init, Idle, MoveHorizontal, MoveVertical, SolvedIdle, Solved>
    stateRegistrations;

// The lock-pick's corner stands this far left of the spring's centre line
// and above the resting lock part's bottom edge.
constexpr float pickInset = 15.0f;
// The hint aims this far above the lock part's bottom edge.
constexpr float hintRise = 10.0f;
}

void LockpickView::place(float x, float y) const
{
    place(x, y, pick->getPosition().z);
}

// The mask must go wherever the lock-pick goes, or the player would grab at a spot beside the
// picture.
void LockpickView::place(float x, float y, float z) const
{
    pick->setPosition(Vector3(x, y, z));
    mask->setPosition(Vector3(x + maskOffset.x, y + maskOffset.y, z));
}

Puzzle::Puzzle() : model_(dynamic_cast<Model*>(getModel()))
{
    // Without a model of this puzzle nothing is built: the slot list stays empty and the lock-pick
    // null, which the methods below test for.
    if (model_)
        withScene([this](Scene2d& scene) { buildScene(scene); });
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

// The mutex is recursive, so code that already holds it may call hitsGrabArea, which locks it
// again.
std::recursive_mutex& Puzzle::viewLock() const
{
    return getSection()->getViewLock();
}

SceneObject2d& Puzzle::addObject(Scene2d& scene, const char* name, const std::string& texture) const
{
    SceneObject2d& object = *scene.createObject2d(CrcString(name));
    scene.getWorld().attachChild(object);
    object.setTexture(TextureMan::instance()->loadResource(texture)->createInst().get());
    return object;
}

void Puzzle::buildScene(Scene2d& scene)
{
    const auto& config = model_->getConfig();
    for (std::size_t i = 0; i < config.getNumSlots(); ++i)
    {
        const SlotDesc& desc = config.getSlot(i);
        SlotView view;
        // The slots' objects share their names, so they are reached through the pointers kept in
        // the view and not by a search.
        view.lock = &addObject(scene, "lock", desc.lockTexture);
        view.spring = &addObject(scene, "spring", desc.springTexture);
        view.spring->setPosition(desc.springPosition);
        // The new pictures take their sizes.
        scene.update(0.0f);
        view.lock->setPosition(desc.lockPosition);
        // The lamp belongs to the scene and may be missing; the slot then works without one.
        view.lamp = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString(desc.lampName), scene.getWorld());
        if (view.lamp && view.lamp->isEnabled())
            view.lamp->setEnabled(false);
        // Read before any push shortens the spring, since later heights are this one less the
        // shift.
        view.springRestHeight = view.spring->getHeight();
        slotViews_.push_back(view);
    }
    const LockpickDesc& pick = config.getLockpick();
    lockpick_.pick = &addObject(scene, "lockpick", pick.texture);
    lockpick_.mask = &addObject(scene, "lockpick_mask", pick.dragMask);
    // Drawn invisible: its opaque pixels are only where the lock-pick is taken.
    lockpick_.mask->setAlphaBase(0.0f);
    lockpick_.maskOffset = pick.maskOffset;
    scene.update(0.0f);
    // The slot views and the size of the pictures must be ready by now, as both steps compute
    // positions from them.
    moveLockpickToSlot(model_->getCurrentSlot(), true);
    for (const std::int32_t slot : model_->getPushedSlots())
        setSlotPushed(slot);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    if (slide_.isMoving() && lockpick_.pick)
    {
        const std::lock_guard lock(viewLock());
        const float x = slide_.step(event.dt);
        // Only x comes from the slide; y stays at the height last set.
        lockpick_.place(x, lockpick_.pick->getPosition().y);
    }
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const auto* config = model_ ? &model_->getConfig() : nullptr;
    // Goes through the slots in the order of solving and takes the first not yet pushed: with the
    // order 2, 0, 1 and slot 2 pushed, the hint is for slot 0. With none left, or no model, the
    // base answers.
    for (std::size_t k = 0; config && k < slotViews_.size(); ++k)
    {
        const std::int32_t slot = config->getSolveSlotIndex(std::int32_t(k));
        if (!hasSlot(slot) || slotViews_[std::size_t(slot)].pushed)
            continue;
        const SceneObject2d& lock = *slotViews_[std::size_t(slot)].lock;
        const Gamecore::Section::Rect& rect = getSection()->getRect();
        // The section's corner is added to the lock part's place. A part at (100, 50), 20 wide and
        // 40 high, in a section at (10, 5) gives (120, 85).
        const Vector2 target(lock.getPosition().x + lock.getWidth() * 0.5f + float(rect.left),
                             lock.getPosition().y + lock.getHeight() - hintRise + float(rect.top));
        postEvent(HudEvents::PlayHintVfx(std::nullopt, target));
        postEvent(HudEvents::NotifyHintUsed());
        return Fini::Result::handled();
    }
    return MinigameBase::react(event);
}

float Puzzle::targetX(std::size_t slot) const
{
    // A spring at x 200 that is 40 wide gives 200 + 20 - 15 = 205.
    const SceneObject2d& spring = *slotViews_[slot].spring;
    return spring.getPosition().x + spring.getWidth() * 0.5f - pickInset;
}

float Puzzle::baseY(std::size_t slot) const
{
    // Uses the spring's rest height and not its present one, so the result is the same while the
    // part is lifted. A spring at y 50, 80 high at rest, with a part 40 high gives 50 + 80 + 40 -
    // 15 = 155.
    const SlotView& view = slotViews_[slot];
    return view.spring->getPosition().y + view.springRestHeight + view.lock->getHeight() - pickInset;
}

bool Puzzle::moveLockpickToSlot(std::int32_t index, bool instantly)
{
    if (!hasSlot(index) || !lockpick_.pick)
        return false;
    // The model takes the new slot at once, even though the lock-pick may still be on its way. For
    // an unknown slot nothing has changed when false is returned.
    model_->setCurrentSlot(index);
    const float target = targetX(std::size_t(index));
    const float x = lockpick_.pick->getPosition().x;
    if (instantly)
        slide_.aim(target);
    else
        slide_.start(x, target);
    // In a slide x starts where the lock-pick is, but its height and depth are those of the new
    // slot from the first moment.
    lockpick_.place(instantly ? target : x, baseY(std::size_t(index)), model_->getConfig().getLockpick().position.z);
    return true;
}

// The shift is the whole height above rest, not a step, so repeated calls do not add up. At 12 the
// part stands 12 higher and the spring is 12 shorter. In a pushed slot the lock-pick moves alone.
void Puzzle::liftLockpick(std::int32_t shift)
{
    const std::int32_t slot = model_->getCurrentSlot();
    if (!hasSlot(slot) || !lockpick_.pick)
        return;
    lockpick_.place(lockpick_.pick->getPosition().x, baseY(std::size_t(slot)) - float(shift));
    SlotView& view = slotViews_[std::size_t(slot)];
    if (view.pushed)
        return;
    const Vector3& rest = model_->getConfig().getSlot(std::size_t(slot)).lockPosition;
    view.lock->setPosition(Vector3(rest.x, rest.y - float(shift), rest.z));
    view.spring->setHeight(view.springRestHeight - float(shift));
}

void Puzzle::lowerLockpick()
{
    const std::int32_t slot = model_->getCurrentSlot();
    // Cleared even when there is no slot or lock-pick. The lock part is left where it is;
    // releaseSlot brings it down.
    verticalShift_ = 0;
    if (hasSlot(slot) && lockpick_.pick)
        lockpick_.place(lockpick_.pick->getPosition().x, baseY(std::size_t(slot)));
}

void Puzzle::setSlotPushed(std::int32_t index)
{
    // A slot already pushed is left alone, so callers may pass the model's whole list again. This
    // changes the view and not the model.
    if (!hasSlot(index) || slotViews_[std::size_t(index)].pushed)
        return;
    SlotView& view = slotViews_[std::size_t(index)];
    // The same pose as liftLockpick gives at the greatest shift.
    const float top = float(model_->getConfig().getLockpick().yMaxShift);
    const Vector3& rest = model_->getConfig().getSlot(std::size_t(index)).lockPosition;
    view.lock->setPosition(Vector3(rest.x, rest.y - top, rest.z));
    view.spring->setHeight(view.springRestHeight - top);
    view.pushed = true;
    if (view.lamp)
        view.lamp->setEnabled(true);
}

void Puzzle::releaseSlot(std::int32_t index, bool keepPushedFlag)
{
    if (!hasSlot(index))
        return;
    SlotView& view = slotViews_[std::size_t(index)];
    view.lock->setPosition(model_->getConfig().getSlot(std::size_t(index)).lockPosition);
    view.spring->setHeight(view.springRestHeight);
    // With the flag kept, the part drops but the lamp stays on and the slot still counts as
    // pushed, so setSlotPushed does nothing for it.
    if (keepPushedFlag)
        return;
    view.pushed = false;
    if (view.lamp)
        view.lamp->setEnabled(false);
}

bool Puzzle::isSlotPushed(std::int32_t index) const
{
    return hasSlot(index) && slotViews_[std::size_t(index)].pushed;
}

void Puzzle::setLockpickPos(const Vector2& position)
{
    // During a slide the next Update would overwrite the x set here.
    ORB_CHECK_AS(!slide_.isMoving(), "!movingHorizontally_");
    if (lockpick_.pick)
        lockpick_.place(position.x, position.y);
}

Vector2 Puzzle::getLockpickPos() const
{
    if (!lockpick_.pick)
        return Vector2(0.0f, 0.0f);
    const Vector3& at = lockpick_.pick->getPosition();
    return Vector2(at.x, at.y);
}

bool Puzzle::hitsGrabArea(int x, int y) const
{
    if (!lockpick_.mask)
        return false;
    const std::lock_guard lock(viewLock());
    return lockpick_.mask->hitTest(float(x), float(y));
}

int Puzzle::playSound(const std::string& path) const
{
    return getGame().getRoot().playSfx(path);
}

bool Puzzle::isSoundPlaying(int id) const
{
    return getGame().getRoot().isSfxPlaying(id);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

Fini::Result Active::afterSkip()
{
    Puzzle& puzzle = ancestor<Puzzle>();
    {
        // The block ends the lock before the base's step runs. Slots the player had pushed are
        // passed over; the others get their end pose and their lamp.
        const std::lock_guard lock(puzzle.viewLock());
        for (const std::int32_t slot : puzzle.model().getPushedSlots())
            puzzle.setSlotPushed(slot);
    }
    return PuzzleActive::afterSkip();
}

Solved::Solved() : StateImpl(SolvedInput::MousePassedOn) {}
}
