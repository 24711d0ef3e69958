/*
 * Shows a lock-picking puzzle and connects its model to the scene. The Puzzle state builds the
 * views of the slots and the lock-pick, restores slots the model already holds as raised, and
 * offers the moves that other states call: choosing a slot, shifting it, raising or resetting it.
 * Heights are derived from rest positions in the configuration and y grows downward, so a positive
 * shift is subtracted. Updates carry the lock-pick's own motion on, and the solved states at the
 * end move all locks and springs together.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_active.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"

#include <cmath>
#include <mutex>

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
namespace
{
using Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc;

// These constants do their work by being constructed: the puzzle and its states are registered
// during static initialisation, before anything asks for them.
const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::OpeningVeltosOffice::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, Idle, MoveHorizontal, MoveVertical, SolvedIdle, Solved>
    stateRegistrations;

const std::string soundFolder = "/sound/sfx/minigames/pz05_opening_veltos_office/";
const char* const particleLayouts[] = {"/particles/backgrounds/pz05_Fire_opening_veltos_office.psysl",
                                       "/particles/backgrounds/pz05_lightning_opening_veltos_office.psysl"};

// How far the planks turn per pixel the plunger rises.
constexpr float kPlankTurnPerPixel = 1.2f * 0.017453292f;
// The lock part meets the plunger this far inside the plunger's height.
constexpr float kPlungerOverlap = 6.0f;

// A turn about z by the angle; y grows downward, so it turns clockwise.
Quaternion turnAboutZ(float angle)
{
    // A quaternion holds the sine and cosine of half the angle, hence the factor 0.5.
    return Quaternion(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// Called from the constructor's initialiser list, before the body can check the model. With no
// model, or one of another type, it gives default settings so that motion_ can still be built.
LockpickDesc lockpickOf(const Gamecore::PuzzleModel* model)
{
    const auto* lock = dynamic_cast<const Gamecore::Puzzles::OpeningVeltosOffice::Model*>(model);
    return lock ? lock->getConfig().getLockpick() : LockpickDesc();
}
}

// Without a fitting model nothing is built and scene_ stays null, which the reactions below test
// before they touch a view. The order inside matters: the lock-pick is placed by the springs, so
// the slots come first, and raising slots needs both the views and the spark set.
Puzzle::Puzzle() : lock_(dynamic_cast<Model*>(getModel())), motion_(lockpickOf(getModel()))
{
    if (!lock_)
        return;
    withScene([this](Scene2d& scene) {
        scene_ = &scene;
        buildSlots(scene);
        buildLockpick(scene);
        scene.update(0.0f);
        // Immediate, so the lock-pick starts at the stored slot instead of travelling there.
        moveLockpickToSlot(lock_->getCurrentSlot(), true);
        buildParticles(scene);
        sparks_ = ParticleSet::createFromFile("/particles/backgrounds/pz05_spark.pset");
        dust_ = ParticleSet::createFromFile("/particles/backgrounds/pz05_dust.pset");
        // Brings the view in line with a model that already has raised slots. Each goes through
        // raiseSlot, so it also gives off its sparks.
        for (const std::int32_t slot : lock_->getRaisedSlots())
            raiseSlot(std::size_t(slot));
    });
}

Puzzle::~Puzzle() = default;

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, HudEvents::HintRequested>(desc);
}

// Objects start out unpickable so that the pictures don't take the pointer; buildLockpick lifts
// this for the one that should. The caller sets the position.
SceneObject2d& Puzzle::addObject(Scene2d& scene, const char* name, const std::string& texture)
{
    SceneObject2d& object = *scene.createObject2d(CrcString(name));
    scene.getWorld().attachChild(object);
    object.setTexture(TextureMan::instance()->loadResource(texture)->createInst().get());
    object.setPickableOverride(false);
    return object;
}

// The order of the views equals the order of the slots in the configuration, so one index serves
// both.
void Puzzle::buildSlots(Scene2d& scene)
{
    for (const auto& desc : lock_->getConfig().getSlots())
    {
        LockSlotView view;
        view.lock = &addObject(scene, "lock", desc.lockTexture);
        view.spring = &addObject(scene, "spring", desc.springTexture);
        view.spring->setPosition(desc.springPosition);
        scene.update(0.0f);
        view.lock->setPosition(desc.lockPosition);
        view.plunger = &addObject(scene, "plunger", desc.plungerTexture);
        view.plunger->setPosition(desc.plungerPosition);
        view.leftPlank = &addObject(scene, "left_plank", desc.leftPlankTexture);
        view.leftPlank->setPosition(desc.leftPlankPosition);
        view.leftPlank->setPivot(desc.leftPlankPivot);
        view.rightPlank = &addObject(scene, "right_plank", desc.rightPlankTexture);
        view.rightPlank->setPivot(desc.rightPlankPivot);
        view.rightPlank->setPosition(desc.rightPlankPosition);
        // The spring's height at rest. Later heights are computed from this value and not from the
        // current height, so repeated shifts don't add up.
        view.springHeight = view.spring->getHeight();
        slotViews_.push_back(view);
    }
}

// Gives no position: the constructor places the lock-pick afterwards by moving it to a slot.
void Puzzle::buildLockpick(Scene2d& scene)
{
    const LockpickDesc& desc = lock_->getConfig().getLockpick();
    lockpickView_.lockpick = &addObject(scene, "lockpick", desc.texture);
    lockpickView_.mask = &addObject(scene, "lockpick_mask", desc.dragMask);
    lockpickView_.mask->setAlphaBase(0.0f);
    // The invisible area the player takes the lock-pick by.
    lockpickView_.mask->setPickableOverride(std::nullopt);
    lockpickView_.maskShift = desc.dragMaskShift;
}

void Puzzle::buildParticles(Scene2d& scene)
{
    particleNode_ = scene.createNode(CrcString("particle_node"));
    scene.getWorld().attachChild(*particleNode_);
    for (const char* layout : particleLayouts)
    {
        // A layout that doesn't load is skipped and the other is still shown. The unique pointer
        // gives the component up as it is attached to the node.
        if (std::unique_ptr<ParticleMesh::Component> component = SceneUtils::loadParticlesComponent(layout, 0.0f))
            particleNode_->attachComponent(component.release());
    }
    particleNode_->setPosition(Vector3(0.0f, 0.0f, 9.95f));
    ParticleMesh::setEmittingRecursive(*particleNode_, true);
}

// Only a travelling or sinking lock-pick needs work here. The result is unhandled on both paths.
Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    if (!scene_ || (!motion_.isTravelling() && !motion_.isSinking()))
        return Fini::Result::unhandled();
    // The scene objects are moved below, so the section's view lock is held until the end of the
    // reaction.
    const std::lock_guard viewLock(getSection()->getViewLock());
    const Vector3& at = lockpickView_.lockpick->getPosition();
    // A copy of the current place: the motion changes the coordinates it is responsible for and
    // leaves the other as it was.
    Vector2 place(at.x, at.y);
    motion_.update(event.dt, place);
    lockpickView_.place(place.x, place.y);
    return Fini::Result::unhandled();
}

// Points at the first slot of the solving sequence that isn't raised yet. When all of them are
// raised, the request goes to the base class.
Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    if (!scene_)
        return MinigameBase::react(event);
    for (const std::int32_t slot : lock_->getConfig().getSolveSequence())
    {
        const LockSlotView& view = slotViews_[std::size_t(slot)];
        if (view.raised)
            continue;
        const Gamecore::Section::Rect& rect = getSection()->getRect();
        const Vector3& at = view.lock->getPosition();
        // Aims at the middle of the lock, 10 pixels above its lower edge, and adds the section's
        // offset. A lock at (100, 200), 40 wide and 60 high, in a section at (0, 50) gives (120,
        // 300).
        const Vector2 target(at.x + view.lock->getWidth() * 0.5f + float(rect.left),
                             at.y + view.lock->getHeight() - 10.0f + float(rect.top));
        postEvent(HudEvents::PlayHintVfx(std::nullopt, target));
        postEvent(HudEvents::NotifyHintUsed());
        return Fini::Result::handled();
    }
    return MinigameBase::react(event);
}

// A negative slot number becomes a huge unsigned one, so the callers' single test against the
// number of views catches it too.
std::size_t Puzzle::currentSlot() const
{
    return std::size_t(lock_->getCurrentSlot());
}

// The lock-pick's x is measured from the spring's middle: a spring at 200 that is 50 wide gives
// 200 + 25 - 15 = 210.
float Puzzle::slotX(std::size_t slot) const
{
    const SceneObject2d& spring = *slotViews_[slot].spring;
    return spring.getPosition().x + spring.getWidth() * 0.5f - 15.0f;
}

// Uses the stored rest height, because the spring's current height shrinks while the slot is
// pushed up. A spring at 300 with rest height 80 gives 469.
float Puzzle::restY(std::size_t slot) const
{
    return slotViews_[slot].spring->getPosition().y + slotViews_[slot].springHeight + 89.0f;
}

// Returns false and changes nothing for a number outside the slots. Otherwise the model is told
// first, and then the lock-pick goes to the slot's rest height, with its x either jumping or
// travelling over the next updates.
bool Puzzle::moveLockpickToSlot(std::int32_t k, bool immediate)
{
    if (k < 0 || std::size_t(k) >= slotViews_.size())
        return false;
    lock_->setCurrentSlot(k);
    const float x = motion_.travel(lockpickView_.lockpick->getPosition().x, slotX(std::size_t(k)), immediate);
    lockpickView_.place(x, restY(std::size_t(k)), lock_->getConfig().getLockpick().position.z);
    return true;
}

// The lock-pick moves even in a raised slot, but there the lock, spring and plunger stay where
// raiseSlot put them.
void Puzzle::applyShift(std::int32_t s)
{
    const std::size_t slot = currentSlot();
    if (slot >= slotViews_.size())
        return;
    lockpickView_.place(lockpickView_.lockpick->getPosition().x, restY(slot) - float(s));
    if (slotViews_[slot].raised)
        return;
    // The lock must move first: carryPlunger reads its new position.
    setLockAndSpring(slot, s);
    carryPlunger(slot);
}

// Lock and spring change by the same amount, so the spring gets shorter by as much as the lock
// rises. Raised slots are not refused here; showSolvedShift relies on that.
void Puzzle::setLockAndSpring(std::size_t slot, std::int32_t s)
{
    const Vector3& rest = lock_->getConfig().getSlots()[slot].lockPosition;
    LockSlotView& view = slotViews_[slot];
    view.lock->setPosition(Vector3(rest.x, rest.y - float(s), rest.z));
    view.spring->setHeight(view.springHeight - float(s));
}

// The plunger rests until the lock reaches it and then rides on top. With a plunger resting at 100
// and 50 high, contact is at lock y 144; a lock at 140 puts the plunger at 140 - 50 + 6 = 96.
void Puzzle::carryPlunger(std::size_t slot)
{
    const Vector3& plungerRest = lock_->getConfig().getSlots()[slot].plungerPosition;
    LockSlotView& view = slotViews_[slot];
    const float lockY = view.lock->getPosition().y;
    const float height = view.plunger->getHeight();
    if (lockY <= plungerRest.y + height - kPlungerOverlap)
    {
        const Vector3& at = view.plunger->getPosition();
        view.plunger->setPosition(Vector3(at.x, lockY - height + kPlungerOverlap, at.z));
        tiltPlanks(slot);
        return;
    }
    // The lock is below the contact point, so whatever an earlier shift moved goes back to rest.
    view.plunger->setPosition(plungerRest);
    view.leftPlank->setRotation(Quaternion());
    view.rightPlank->setRotation(Quaternion());
}

// Reads the plunger's current position, so it must be called after the plunger has moved. A rise
// of 10 pixels turns the planks by 12 degrees, each in its own direction.
void Puzzle::tiltPlanks(std::size_t slot)
{
    const float rise =
        lock_->getConfig().getSlots()[slot].plungerPosition.y - slotViews_[slot].plunger->getPosition().y;
    slotViews_[slot].leftPlank->setRotation(turnAboutZ(-kPlankTurnPerPixel * rise));
    slotViews_[slot].rightPlank->setRotation(turnAboutZ(kPlankTurnPerPixel * rise));
}

// Puts the slot at the full shift and marks it raised, from whatever height it had. Repeated calls
// and numbers out of range do nothing, so sparks appear once per raising.
void Puzzle::raiseSlot(std::size_t slot)
{
    if (slot >= slotViews_.size() || slotViews_[slot].raised)
        return;
    const auto& desc = lock_->getConfig().getSlots()[slot];
    const float top = float(lock_->getConfig().getLockpick().maxShift);
    LockSlotView& view = slotViews_[slot];
    const Vector3& at = view.plunger->getPosition();
    // The same relation as in carryPlunger, with the lock at its highest point: lock rest 160,
    // full shift 40 and plunger height 50 give 160 - 40 - 50 + 6 = 76.
    view.plunger->setPosition(
        Vector3(at.x, desc.lockPosition.y - top - view.plunger->getHeight() + kPlungerOverlap, at.z));
    view.lock->setPosition(Vector3(desc.lockPosition.x, desc.lockPosition.y - top, desc.lockPosition.z));
    view.spring->setHeight(view.springHeight - top);
    tiltPlanks(slot);
    view.raised = true;
    spawnAtPlunger(sparks_, slot);
}

// With keepPlunger only the lock and spring return; the plunger, the planks and the raised mark
// stay. Without it the slot can be raised again. The slot number must be valid, as it isn't
// checked here.
void Puzzle::resetSlot(std::size_t slot, bool keepPlunger)
{
    const auto& desc = lock_->getConfig().getSlots()[slot];
    LockSlotView& view = slotViews_[slot];
    view.lock->setPosition(desc.lockPosition);
    view.spring->setHeight(view.springHeight);
    if (keepPlunger)
        return;
    view.plunger->setPosition(desc.plungerPosition);
    view.leftPlank->setRotation(Quaternion());
    view.rightPlank->setRotation(Quaternion());
    view.raised = false;
}

// Clears the shift at once, but the lock-pick only starts to sink: the updates bring it down. Lock
// and spring are left to resetSlot.
void Puzzle::resetLockpick()
{
    shift_ = 0;
    const std::size_t slot = currentSlot();
    if (slot < slotViews_.size())
        motion_.sink(lockpickView_.lockpick->getPosition().y, restY(slot));
}

void Puzzle::showDust(std::size_t slot)
{
    spawnAtPlunger(dust_, slot);
}

// Spawns where the plunger would be at full shift, computed from the configuration, so the place
// doesn't depend on where the plunger is now. An absent set is skipped.
void Puzzle::spawnAtPlunger(const ParticleSetPtr& set, std::size_t slot) const
{
    if (!set)
        return;
    const Vector3& plunger = lock_->getConfig().getSlots()[slot].plungerPosition;
    const float top = float(lock_->getConfig().getLockpick().maxShift);
    set->spawn(Vector3(plunger.x, plunger.y - top, plunger.z) + lock_->getConfig().getPlungerParticlesOffset(),
               *scene_);
}

// Moves the lock-pick together with the locks and springs of all slots, while raised plungers and
// planks hold still.
void Puzzle::showSolvedShift(bool atRest)
{
    // A lock left without slots by a failed load has nothing to lower.
    if (slotViews_.empty())
        return;
    const std::int32_t s = atRest ? 0 : lock_->solvedShift();
    const std::lock_guard viewLock(getSection()->getViewLock());
    applyShift(s);
    // applyShift leaves a raised slot alone, so the locks and springs are set here for each slot,
    // raised or not.
    for (std::size_t slot = 0; slot < slotViews_.size(); ++slot)
        setLockAndSpring(slot, s);
}

// Returns the id that isSoundPlaying takes; the name is relative to this puzzle's sound folder.
int Puzzle::playSound(const char* name) const
{
    return getGame().getRoot().playSfx(soundFolder + name);
}

bool Puzzle::isSoundPlaying(int id) const
{
    return getGame().getRoot().isSfxPlaying(id);
}

RenderWnd& Puzzle::getWindow() const
{
    return getGame().getRoot().getRenderWnd();
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

Active::Active() : StateImpl(Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), soundFolder + "sfx_lock_win") {}

void SolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SolvedIdle, FsmEvents::Update>(desc);
}

// Asks the model for the shift on each update, so the locks follow it for as long as this state
// lasts.
Fini::Result SolvedIdle::react(const FsmEvents::Update& event)
{
    PuzzleSolvedIdle::react(event);
    ancestor<Puzzle>().showSolvedShift(false);
    return Fini::Result::unhandled();
}

Solved::Solved()
{
    // At rest, where the pause after solving left them.
    ancestor<Puzzle>().showSolvedShift(true);
}
}
