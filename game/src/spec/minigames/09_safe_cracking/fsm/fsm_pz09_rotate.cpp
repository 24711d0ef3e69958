/*
 * Carries one drag of a safe disk from the press to a turn stored in the model. Mouse moves set a
 * drag angle that is drawn on top of the disk's saved angle. A release commits at once on a sixth
 * of a turn, otherwise updates step the angle to one and commit there. The commit moves the slots
 * and hands the left window's digit back, so the shared digits must have been taken over before
 * it.
 */
#include "game/src/spec/minigames/09_safe_cracking/fsm/fsm_pz09_rotate.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/09_safe_cracking/gamecore/gamecore_pz09.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cmath>
#include <cstdlib>

namespace FsmStates::LocationStates::Puzzles::SafeCracking
{
namespace
{
using Gamecore::Puzzles::SafeCracking::Model;
using Gamecore::Puzzles::SafeCracking::SafeDisk;

constexpr float degreesPerRadian = 57.29578f;
constexpr float radiansPerDegree = 0.017453292f;
const CrcString turnedBackReactive = reactiveId("safe_cracking", "turned_back");

Vector2 pressPosition(const Fini::Fsm& fsm)
{
    const RotateSafeDiskBase::Parameters* press = fsm.getParameters<RotateSafeDiskBase::Parameters>();
    return press ? Vector2(press->x, press->y) : Vector2();
}

// Whole degrees, cut toward zero.
int wholeDegrees(float radians)
{
    return int(radians * degreesPerRadian);
}
}

// The puzzle must have a safe here. puzzle_ is declared before disk_, which is bound through it.
RotateSafeDiskBase::RotateSafeDiskBase(int disk, const Fini::StateDesc& init, const Fini::StateDesc& solvedIdle)
    : puzzle_(Puzzle::enclosing(*this)), diskIndex_(disk), disk_(puzzle_.getSafe()->getDisk(disk)), init_(init),
      solvedIdle_(solvedIdle), reference_(pressPosition(getFsm()))
{
}

void RotateSafeDiskBase::declare(Fini::StateDesc& desc)
{
    // The exit query is handled here, so the section is not left while a disk is held.
    Fini::addReactions<RotateSafeDiskBase, FsmEvents::Update, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection, EventGoToInitState, EventGoToSolvedIdleState>(desc);
}

Fini::Result RotateSafeDiskBase::react(const FsmEvents::Update&)
{
    if (puzzle_.getSafe()->isSolved())
        postEvent(EventGoToSolvedIdleState());
    if (!snapping_)
        return Fini::Result::unhandled();

    // The remainder keeps the sign of the degrees.
    const int degrees = wholeDegrees(dragAngle_);
    // 95 degrees leaves 35 and goes up to 120, 89 leaves 29 and goes down to 60; -100 leaves -40
    // and goes down to -120.
    const bool up = dragAngle_ > 0.0f ? degrees % 60 > 30 : degrees % 60 > -30;
    float angle = dragAngle_ + (up ? 1.0f : -1.0f) * radiansPerDegree;
    // A snap upward past 180 goes on from just above -180, which is the same place on the circle.
    if (angle > pi)
        angle -= 2.0f * pi;
    turnTo(angle);

    const float reached = dragAngle_ * degreesPerRadian;
    // Whole degrees are compared because one-degree steps seldom land exactly: 119.4 steps to
    // 120.4, which counts as 120.
    if (int(reached) % 60 != 0)
        return Fini::Result::unhandled();
    // Half a sixth is added away from zero before the cut, so 120.4 gives 2 and the disk is set to
    // exactly 120.
    const int sixths = int(reached / 60.0f + (dragAngle_ > 0.0f ? 0.5f : -0.5f));
    turnTo(float(sixths * 60) * radiansPerDegree);
    // With the flag down, another update before the state is left returns early and cannot commit
    // the turn twice.
    snapping_ = false;
    // A turn short of half a mark is undone: the player is told why.
    if (sixths == 0)
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(turnedBackReactive));
    commitRotation();
    postEvent(EventGoToInitState());
    return Fini::Result::unhandled();
}

Fini::Result RotateSafeDiskBase::react(const LocationEvents::MouseEvent& event)
{
    // The mouse no longer steers the disk once the snap has begun.
    if (snapping_)
        return Fini::Result::handled();
    const Vector2 mouse(float(event.x), float(event.y));
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        if (wholeDegrees(dragAngle_) % 60 != 0)
        {
            snapping_ = true;
            return Fini::Result::handled();
        }
        commitRotation();
        return transit(&init_);
    }
    if (event.kind != FsmEvents::MouseEvent::Move)
        return Fini::Result::handled();

    const Vector2 center = puzzle_.getDiskCenter(diskIndex_);
    const Vector2 offset = mouse - center;
    const bool outside = std::hypot(offset.x, offset.y) > puzzle_.getSafe()->getConfig().getDangerRadius();
    if (outside && !inDeadZone_)
    {
        const Vector2 from = reference_ - center;
        // From -170 to 170 degrees the difference is 340, which the wrap makes -20.
        float angle = std::atan2(offset.y, offset.x) - std::atan2(from.y, from.x);
        if (angle > pi)
            angle -= 2.0f * pi;
        turnTo(keptAngle_ + angle);
        if (!sharedDigitsDetached_)
            detachSharedDigits();
    }
    else if (!outside && !inDeadZone_)
    {
        // Near the centre a tiny move would swing the angle widely, so the turn so far is kept and
        // a new reference is taken on the way out. With 40 degrees kept, leaving at 270 and moving
        // to 290 gives 60.
        inDeadZone_ = true;
        keptAngle_ = dragAngle_;
    }
    else if (outside && inDeadZone_)
    {
        inDeadZone_ = false;
        reference_ = mouse;
    }
    return Fini::Result::handled();
}

Fini::Result RotateSafeDiskBase::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

Fini::Result RotateSafeDiskBase::react(const EventGoToInitState&)
{
    return transit(&init_);
}

Fini::Result RotateSafeDiskBase::react(const EventGoToSolvedIdleState&)
{
    return transit(&solvedIdle_);
}

// Changes the drawing alone; the model's angle waits for the commit.
void RotateSafeDiskBase::turnTo(float dragAngle)
{
    dragAngle_ = dragAngle;
    puzzle_.applyDiskRotation(diskIndex_, dragAngle_);
}

void RotateSafeDiskBase::detachSharedDigits()
{
    sharedDigitsDetached_ = true;
    Model& safe = *puzzle_.getSafe();
    if (diskIndex_ > 0)
    {
        // The left window's digit comes onto this disk.
        const SafeDisk& left = safe.getDisk(diskIndex_ - 1);
        const int digit = left.getDigit(left.getRightSlot());
        disk_.setDigit(disk_.getLeftSlot(), digit);
        puzzle_.showDigit(diskIndex_, disk_.getLeftSlot(), digit);
        puzzle_.hideDigit(diskIndex_ - 1, left.getRightSlot());
    }
    // The window on the right is already this disk's own, so the neighbour's copy just has to be
    // hidden.
    if (diskIndex_ < Model::numDisks - 1)
        puzzle_.hideDigit(diskIndex_ + 1, safe.getDisk(diskIndex_ + 1).getLeftSlot());
}

void RotateSafeDiskBase::commitRotation()
{
    // A turn without a move still hands the left window back: it must be
    // this disk's current digit there, not a copy gone stale.
    if (!sharedDigitsDetached_)
        detachSharedDigits();
    disk_.addAngle(dragAngle_);
    const long degrees = std::lround(dragAngle_ * degreesPerRadian);
    // A clockwise turn brings earlier slots to the left window: 120 degrees moves the slots by -2,
    // from 0 to 4. Rounding first keeps 119.999 from being cut to one sixth.
    disk_.moveSlots(-int(degrees / 60));
    // This must follow the slot move, since it reads the digit now at the left window.
    if (diskIndex_ > 0)
        passDigitToLeftNeighbour();
    puzzle_.playSound("sfx_safe_right");
}

void RotateSafeDiskBase::passDigitToLeftNeighbour()
{
    SafeDisk& left = puzzle_.getSafe()->getDisk(diskIndex_ - 1);
    const int digit = disk_.getDigit(disk_.getLeftSlot());
    left.setDigit(left.getRightSlot(), digit);
    puzzle_.showDigit(diskIndex_ - 1, left.getRightSlot(), digit);
    // The owner shows the window again; its copy here goes under it.
    puzzle_.hideDigit(diskIndex_, disk_.getLeftSlot());
}

RotateLeftSafeDisk::RotateLeftSafeDisk() : StateImpl(0, Init::getStateDescriptor(), SolvedIdle::getStateDescriptor()) {}

RotateCentralSafeDisk::RotateCentralSafeDisk()
    : StateImpl(1, Init::getStateDescriptor(), SolvedIdle::getStateDescriptor())
{
}

RotateRightSafeDisk::RotateRightSafeDisk() : StateImpl(2, Init::getStateDescriptor(), SolvedIdle::getStateDescriptor())
{
}
}
