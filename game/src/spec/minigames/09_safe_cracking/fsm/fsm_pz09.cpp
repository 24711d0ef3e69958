/*
 * Runs the safe puzzle on screen: three touching disks with digits around them, each turned by its
 * knob. Puzzle builds the scene objects from the model and offers the drawing and hit-test helpers
 * that its inner states share. Active waits for a press on a knob and passes control to the
 * rotation state of that disk; once the model is solved it goes back to Init. A skip or a
 * reshuffle changes the model first and then restarts the puzzle. Hints run beside this as a chain
 * of flights, where each arrival starts the next leg.
 */
#include "game/src/spec/minigames/09_safe_cracking/fsm/fsm_pz09.h"

#include "game/src/spec/minigames/09_safe_cracking/fsm/fsm_pz09_rotate.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09_hint_search.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/helpers/scene_helpers.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registrations.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/func_arc2d.h"
#include "engine/internals/math/quaternion.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace FsmStates::LocationStates::Puzzles::SafeCracking
{
namespace
{
using Gamecore::Puzzles::SafeCracking::HintSearch;
using Gamecore::Puzzles::SafeCracking::Model;

const PuzzleDesc<Puzzle> stateRegistration(Gamecore::Puzzles::SafeCracking::registration());
const Fini::StateRegistrations<Puzzle, Init, Active, RotateLeftSafeDisk, RotateCentralSafeDisk, RotateRightSafeDisk,
                               SolvedIdle, Solved>
    stateRegistrations;

const std::string resources = "/minigames/pz09_safe_cracking/resources/";
const std::string sounds = "/sound/sfx/minigames/pz09_safe_cracking/";
// The left disk's digits lie in front where two disks touch: the seen digit
// of a shared window is its owner's.
constexpr float diskDepths[Puzzle::numDisks] = {9.6f, 9.7f, 9.8f};

// Each object gets a texture instance of its own, even where several show the same texture.
SceneObject2d* newObject(Scene2d& scene, const char* name, Texture& texture)
{
    SceneObject2d* object = scene.createObject2d(CrcString(name));
    scene.getWorld().attachChild(*object);
    object->setTexture(texture.createInst().get());
    object->centerPivot(false);
    return object;
}
}

Puzzle::Puzzle()
{
    buildDisks();
}

Puzzle& Puzzle::enclosing(const Fini::StateBase& state)
{
    // The cast is to a reference, so a state used inside another minigame throws std::bad_cast
    // here instead of going on with a wrong object.
    return dynamic_cast<Puzzle&>(enclosingMinigame(state));
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::KeyboardEvent, GameEvents::SkipMinigame, HudEvents::HintRequested>(desc);
}

Model* Puzzle::getSafe() const
{
    // Gives null if there is no model or if it is of another type, so callers that can run without
    // a safe have to test the result.
    return dynamic_cast<Model*>(getModel());
}

void Puzzle::buildDisks()
{
    Model* safe = getSafe();
    if (!safe)
        return;
    withScene([this, safe](Scene2d& scene) {
        // Every knob and digit is placed from the left knob: without it the safe
        // can only be left or skipped.
        SceneObject2d* left =
            Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("handle_left"), scene.getWorld());
        if (!left)
            return;

        for (int digit = 0; digit < int(digitTextures_.size()); ++digit)
            digitTextures_[digit] = TextureMan::instance()->loadResource((resources + std::to_string(digit)).c_str());
        const float radius = safe->getConfig().getRadius();
        const Vector3 origin = left->getPosition();
        const TexturePtr knob = TextureMan::instance()->loadResource((resources + "knob").c_str());
        knobs_[0] = left;
        knobs_[1] = newObject(scene, "handle_center", *knob);
        // The centres lie two radii apart, so neighbouring disks touch at one point. With the left
        // knob at x = 100 and a radius of 50, the others stand at 200 and 300.
        knobs_[1]->setPosition(Vector3(origin.x + 2.0f * radius, origin.y, origin.z));
        knobs_[2] = newObject(scene, "handle_right", *knob);
        knobs_[2]->setPosition(Vector3(origin.x + 4.0f * radius, origin.y, origin.z));
        scene.update(0.0f);

        // These digits only give the new nodes a first texture; showDigit replaces them below with
        // the digits of the model.
        const int freshDigits[numDisks] = {7, 2, 3};
        for (int disk = 0; disk < numDisks; ++disk)
        {
            const Vector2 center = getDiskCenter(disk);
            for (int slot = 0; slot < numDigitsOnDisk; ++slot)
            {
                SceneObject2d* node = newObject(scene, "", *digitTextures_[freshDigits[disk]]);
                // Slots are 60 degrees apart, starting at the left: slot 0 rests at -pi and slot 3
                // at 0, the right end. Slot 3 of one disk therefore rests at the same point as
                // slot 0 of the next, which forms the shared window.
                const float angle = float(slot) * pi / 3.0f - pi;
                restPositions_[disk][slot] =
                    Vector3(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), diskDepths[disk]);
                node->setPosition(restPositions_[disk][slot]);
                setDiskNumber(disk, slot, node);
            }
            // This needs the node of every slot to be set, so it comes after the loop. It moves
            // the digits from their rest places to the angle stored in the model.
            applyDiskRotation(disk, 0.0f);
            for (int slot = 0; slot < numDigitsOnDisk; ++slot)
                showDigit(disk, slot, safe->getDisk(disk).getDigit(slot));
            // A shared window shows its owner's digit alone: the copy under it
            // may differ and would blur both into one glyph.
            if (disk > 0)
                hideDigit(disk, safe->getDisk(disk).getLeftSlot());
        }
    });
}

SceneObject2d* Puzzle::getKnob(int disk) const
{
    return disk >= 0 && disk < numDisks ? knobs_[disk] : nullptr;
}

// Returns the first knob from the left that is hit, or -1. The hasDisks() test comes first because
// the knobs are used below without a null check.
int Puzzle::knobAt(float x, float y) const
{
    const Gamecore::Section* section = getSection();
    if (!section || !hasDisks())
        return -1;
    const std::lock_guard lock(section->getViewLock());
    for (int disk = 0; disk < numDisks; ++disk)
        if (knobs_[disk]->hitTest(x, y))
            return disk;
    return -1;
}

// The result is in scene coordinates, so callers that need a place for the HUD add insetOffset().
// Without a knob it is the zero vector.
Vector2 Puzzle::getDiskCenter(int disk) const
{
    const SceneObject2d* knob = getKnob(disk);
    return knob ? Vector2(knob->getPosition().x, knob->getPosition().y) : Vector2();
}

SceneObject2d* Puzzle::getDiskNumbers(int disk, int slot) const
{
    if (slot < 0 || slot >= numDigitsOnDisk)
    {
        ORB_LOG_ERROR("invalid disk number index %d", slot);
        return nullptr;
    }
    if (disk < 0 || disk >= numDisks)
    {
        ORB_LOG_ERROR("invalid disk %d", disk);
        return nullptr;
    }
    return digitNodes_[disk][slot];
}

void Puzzle::setDiskNumber(int disk, int slot, SceneObject2d* node)
{
    if (slot < 0 || slot >= numDigitsOnDisk)
        ORB_LOG_ERROR("invalid disk number index %d", slot);
    else if (disk < 0 || disk >= numDisks)
        ORB_LOG_ERROR("invalid disk %d", disk);
    else
        digitNodes_[disk][slot] = node;
}

// A digit without a texture is ignored silently, while a wrong disk or slot is logged by
// getDiskNumbers. Setting a texture also brings back a digit that hideDigit took away.
void Puzzle::showDigit(int disk, int slot, int digit)
{
    SceneObject2d* node = getDiskNumbers(disk, slot);
    if (!node || digit < 0 || digit >= int(digitTextures_.size()))
        return;
    const std::lock_guard lock(getSection()->getViewLock());
    node->setTexture(digitTextures_[digit]->createInst().get());
}

// Hiding means taking the texture away. getDigitPos relies on this when it asks hasTexture() to
// tell which copy of a shared digit can be seen.
void Puzzle::hideDigit(int disk, int slot)
{
    if (SceneObject2d* node = getDiskNumbers(disk, slot))
    {
        const std::lock_guard lock(getSection()->getViewLock());
        node->setTexture(nullptr);
    }
}

// Draws a disk at its model angle plus the angle of a drag, without changing the model. The digits
// are placed from their rest positions each time, so rounding errors do not add up over a long
// drag. Only their positions change, so the digits stay upright while the knob turns.
void Puzzle::applyDiskRotation(int disk, float dragAngle)
{
    SceneObject2d* knob = getKnob(disk);
    if (!knob)
        return;
    const std::lock_guard lock(getSection()->getViewLock());
    const float angle = getSafe()->getDisk(disk).getAngle() + dragAngle;
    // A turn about z by an angle takes the sine and cosine of half of it: a quarter turn gives
    // about (0, 0, 0.707, 0.707).
    knob->setRotation(Quaternion(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
    const Vector3& center = knob->getPosition();
    for (int slot = 0; slot < numDigitsOnDisk; ++slot)
    {
        const Vector3& rest = restPositions_[disk][slot];
        // The slot's own angle around the knob, to which the turn is added: slot 0 rests at -pi,
        // and a turn of pi/3 takes it to -2pi/3, where slot 1 rests.
        const float start = std::atan2(rest.y - center.y, rest.x - center.x);
        const float distance = (rest - center).length();
        digitNodes_[disk][slot]->setPosition(Vector3(center.x + distance * std::cos(angle + start),
                                                     center.y + distance * std::sin(angle + start), rest.z));
    }
}

Vector2 Puzzle::insetOffset() const
{
    const Gamecore::Section* section = getSection();
    return section ? Vector2(float(section->getRect().left), float(section->getRect().top)) : Vector2();
}

// Finds where a digit can be seen, with the section's offset already added. A digit in a shared
// window has two slots, and the second is used if the first has no texture. An unknown digit gives
// the zero vector.
Vector2 Puzzle::getDigitPos(int digit) const
{
    const std::optional<Gamecore::Puzzles::SafeCracking::DigitSlots> slots = getSafe()->findDigitSlot(digit);
    if (!slots)
        return {};
    const SceneObject2d* node = getDiskNumbers(slots->first.diskIndex_, slots->first.digitIndexOnDisk_);
    // A shared window's owner may be hidden while the right disk holds it.
    if (node && !node->hasTexture())
    {
        ORB_CHECK_AS(slots->second, "def2");
        node = slots->second ? getDiskNumbers(slots->second->diskIndex_, slots->second->digitIndexOnDisk_) : nullptr;
        ORB_CHECK(!node || node->hasTexture());
    }
    if (!node)
        return {};
    return Vector2(node->getPosition().x, node->getPosition().y) + insetOffset();
}

void Puzzle::playSound(const char* name) const
{
    getGame().getRoot().playSfx(sounds + name);
}

// In developer mode the r key reshuffles the safe. The restart has to follow, because the digits
// on the screen still show the old model.
Fini::Result Puzzle::react(const FsmEvents::KeyboardEvent& event)
{
    Model* safe = getSafe();
    if (!safe || !GlobalConfig::instance().devMode_ || event.kind != FsmEvents::KeyboardEvent::Char || event.key != 'r')
        return Fini::Result::unhandled();
    safe->randomize();
    return restart();
}

Fini::Result Puzzle::react(const GameEvents::SkipMinigame&)
{
    Model* safe = getSafe();
    if (!safe)
        return Fini::Result::handled();
    safe->skip();
    return restart();
}

Fini::Result Puzzle::react(const HudEvents::HintRequested& event)
{
    const Model* safe = getSafe();
    // Without disks there is nothing on the screen to fly to.
    if (!safe || !hasDisks())
        return MinigameBase::react(event);
    const HintSearch search(*safe);
    const std::optional<HintSearch::Hint> hint = search.find();
    if (!hint)
        return MinigameBase::react(event);

    // Consecutive digits are joined by a leg around one disk, so there is one disk fewer than
    // positions.
    ActiveHint activeHint{{}, search.legDisks(*hint)};
    for (int digit : *hint)
        activeHint.positions_.push_back(getDigitPos(digit));
    ORB_CHECK(activeHint.positions_.size() >= 2);
    const std::int32_t id = activeHints_.newId();
    // The first flight has no arc and goes straight to the first digit. Its position must be read
    // before the hint is moved into activeHints_ below.
    postEvent(HudEvents::PlayHintVfx(std::nullopt, activeHint.positions_.front(), this, id,
                                     safe->getConfig().getHintExtraPlayTime()));
    activeHints_.keep(id, std::move(activeHint));
    postEvent(HudEvents::NotifyHintUsed());
    return Fini::Result::handled();
}

// Starts the next leg of a hint when a flight arrives. With three positions, the first arrival
// sends the effect from position 0 to 1 and the second from 1 to 2, after which the hint is
// forgotten.
void Puzzle::onHintVfxFlyFinished(std::int32_t hintId)
{
    ActiveHint* activeHint = activeHints_.find(hintId);
    if (!activeHint)
        return;
    ORB_CHECK(activeHint->positions_.size() >= 2);
    ORB_CHECK(activeHint->diskIndexes_.size() + 1 == activeHint->positions_.size());
    if (activeHint->positions_.size() < 2 || activeHint->diskIndexes_.empty())
    {
        activeHints_.forget(hintId);
        return;
    }
    // Any index other than 1 or 2 counts as the left disk.
    const int disk = activeHint->diskIndexes_.front() == 1 || activeHint->diskIndexes_.front() == 2
                         ? activeHint->diskIndexes_.front()
                         : 0;
    const Vector2 center = getDiskCenter(disk) + insetOffset();
    postEvent(HudEvents::PlayHintVfx(std::make_shared<Math::FuncArc2d>(Math::FuncArc2d::between(
                                         center, activeHint->positions_[0], activeHint->positions_[1])),
                                     this, hintId, getSafe()->getConfig().getHintExtraPlayTime()));
    // Both lists lose their first entry together, which keeps the disk of the next leg in front
    // and the sizes one apart.
    activeHint->positions_.erase(activeHint->positions_.begin());
    activeHint->diskIndexes_.erase(activeHint->diskIndexes_.begin());
    // The last leg's arrival then finds nothing and is ignored.
    if (activeHint->positions_.size() < 2)
        activeHints_.forget(hintId);
}

Init::Init() : StateImpl(Active::getStateDescriptor(), SolvedIdle::getStateDescriptor(), Solved::getStateDescriptor())
{
}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, FsmEvents::Update, EventGotoInit, LocationEvents::MouseEvent,
                       LocationEvents::UpdateCursor>(desc);
}

Fini::Result Active::react(const FsmEvents::Update&)
{
    const Model* safe = Puzzle::enclosing(*this).getSafe();
    if (safe && safe->isSolved())
        postEvent(EventGotoInit());
    // The update is left unhandled even when the safe is solved, so it is not used up here.
    return Fini::Result::unhandled();
}

Fini::Result Active::react(const EventGotoInit&)
{
    return transit<Init>();
}

Fini::Result Active::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind != FsmEvents::MouseEvent::LeftPress)
        return Fini::Result::unhandled();
    const int disk = Puzzle::enclosing(*this).knobAt(float(event.x), float(event.y));
    if (disk < 0)
        return Fini::Result::unhandled();
    // The press point is stored before the transition, so it is in place when the rotation state
    // starts.
    getFsm().setParameters(RotateSafeDiskBase::Parameters{float(event.x), float(event.y)});
    if (disk == 0)
        return transit<RotateLeftSafeDisk>();
    return disk == 1 ? transit<RotateCentralSafeDisk>() : transit<RotateRightSafeDisk>();
}

// Uses the same hit test as the mouse press, so the cursor changes exactly where a press would
// take hold of a knob.
Fini::Result Active::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor =
        Puzzle::enclosing(*this).knobAt(float(event.x), float(event.y)) >= 0 ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

SolvedIdle::SolvedIdle() : StateImpl(Solved::getStateDescriptor(), sounds + "sfx_safe_win") {}
}
