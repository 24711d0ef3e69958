/*
 * Lets the player work the lock-pick through three states that hand over to each other: a left
 * release over the grab area takes it, sideways moves carry it from slot to slot, and a rise past
 * the safe distance turns the same hold into a push. They share the puzzle's grab point, vertical
 * shift and current slot, and another left release ends the hold. A part accepted at the top leads
 * out through Init; Idle then finds the shift still above zero and resumes the push.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24_active.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"

#include "fini/reaction.h"

#include <cmath>
#include <cstdlib>

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
namespace
{
const std::string soundFolder = "/sound/sfx/minigames/pz05_opening_veltos_office/";
const std::string springInSound = soundFolder + "sfx_spring_in";
const std::string springOutSound = soundFolder + "sfx_spring_out";
const std::string partRightSound = soundFolder + "sfx_lockpart_right";
const std::string failSound = soundFolder + "sfx_lock_fail";

const CrcString outOfTurnReactive = reactiveId("opening_bolt_bar_lock", "part_out_of_turn");

constexpr int leftRelease = FsmEvents::MouseEvent::LeftRelease;
constexpr int mouseMove = FsmEvents::MouseEvent::Move;

// How far the cursor stands left of (positive) or above the grab point.
int before(float grab, int at)
{
    // The grab point loses its fraction first, so the result is in whole pixels: grab 305 and
    // cursor 284 give 21.
    return int(std::trunc(grab)) - at;
}
}

Idle::Idle() : puzzle_(ancestor<Puzzle>())
{
    // A constructor returns no result to ask for a transit with, so the shift is looked at in the
    // reaction to this posted event.
    postEvent(EventGoToMoveHorzVert());
}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, EventGoToMoveHorzVert, LocationEvents::DragAndDrop, LocationEvents::MouseEvent,
                       LocationEvents::UpdateCursor>(desc);
}

Fini::Result Idle::react(const EventGoToMoveHorzVert&)
{
    // An accepted part leaves the shift at its top value, so the hold goes on without a new click;
    // at 0 the lock-pick stays at rest.
    if (puzzle_.getVerticalShift() > 0)
        return transit<MoveVertical>();
    return Fini::Result::unhandled();
}

Fini::Result Idle::react(const LocationEvents::DragAndDrop& event)
{
    // The drag is claimed only over an opaque pixel of the grab area; elsewhere it stays unhandled
    // for others.
    if (!puzzle_.hitsGrabArea(event.x, event.y))
        return Fini::Result::unhandled();
    if (event.source)
        *event.source->accepted = true;
    return Fini::Result::handled();
}

Fini::Result Idle::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind != leftRelease || !puzzle_.hitsGrabArea(event.x, event.y))
        return Fini::Result::unhandled();
    // Later distances are measured from this point, so it has to be set before the hold begins.
    puzzle_.setGrabPoint(puzzle_.getGame().getRoot().getMousePos());
    return transit<MoveHorizontal>();
}

Fini::Result Idle::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = puzzle_.hitsGrabArea(event.x, event.y) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

MoveHorizontal::MoveHorizontal() : puzzle_(ancestor<Puzzle>()) {}

void MoveHorizontal::declare(Fini::StateDesc& desc)
{
    // The exit query is answered as handled, which keeps the player in the section while the
    // lock-pick is held.
    Fini::addReactions<MoveHorizontal, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result MoveHorizontal::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == leftRelease)
        return transit<Idle>();
    if (event.kind != mouseMove)
        return Fini::Result::unhandled();
    const auto& pick = puzzle_.model().getConfig().getLockpick();
    const Vector2 grab = puzzle_.getGrabPoint();
    const int diff = before(grab.x, event.x);
    // The distance itself is not enough: with 30 configured, 30 pixels do nothing and 31 move one
    // slot.
    if (diff != 0 && std::abs(diff) > pick.moveToSlotDistance)
    {
        const std::lock_guard lock(puzzle_.viewLock());
        // One slot per event: a cursor far away catches up over the next ones.
        const std::int32_t step = diff < 0 ? 1 : -1;
        // A refused move past either end keeps the grab point, so the cursor must first make up
        // its overshoot. The grab height stays as it was, since the rise is still measured from
        // it.
        if (puzzle_.moveLockpickToSlot(puzzle_.model().getCurrentSlot() + step, false))
            puzzle_.setGrabPoint(Vector2(float(event.x), grab.y));
    }
    // Tested only when the mouse moves: a cursor already high enough during a slide starts the
    // push with the first move after the slide ends.
    if (before(grab.y, event.y) > pick.safeVertMoveDistance && !puzzle_.isSliding())
        return transit<MoveVertical>();
    return Fini::Result::handled();
}

Fini::Result MoveHorizontal::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

MoveVertical::MoveVertical() : puzzle_(ancestor<Puzzle>()) {}

void MoveVertical::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MoveVertical, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result MoveVertical::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == mouseMove)
        return move(event.y);
    if (event.kind == leftRelease)
        return release();
    return Fini::Result::handled();
}

Fini::Result MoveVertical::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

Fini::Result MoveVertical::move(int y)
{
    const std::int32_t top = puzzle_.model().getConfig().getLockpick().yMaxShift;
    // Positive is upward: grab 305 and cursor 275 lift by 30.
    std::int32_t v = before(puzzle_.getGrabPoint().y, y);
    if (v < 0)
    {
        // Moving lastShift_ along with the clamp makes the two equal below, so an event that ends
        // under the grab point starts no spring sound.
        v = 0;
        lastShift_ = 0;
    }
    if (v >= top)
    {
        // Reaching the top is silent in the same way, even in one jump from the bottom.
        v = top;
        lastShift_ = top;
    }
    // Each spring sound is not started again while it still plays.
    if (lastShift_ > v && !puzzle_.isSoundPlaying(springOutSfx_))
        springOutSfx_ = puzzle_.playSound(springOutSound);
    else if (lastShift_ < v && !puzzle_.isSoundPlaying(springInSfx_))
        springInSfx_ = puzzle_.playSound(springInSound);
    lastShift_ = v;
    puzzle_.setVerticalShift(v);
    const std::lock_guard lock(puzzle_.viewLock());
    const std::int32_t slot = puzzle_.model().getCurrentSlot();
    // pushToTop() changes the model and the pictures, so it comes last and runs only at the top
    // with a part that is not up yet.
    if (v == top && !puzzle_.isSlotPushed(slot) && pushToTop(slot))
    {
        puzzle_.liftLockpick(v);
        // The part may have been the last of the sequence, and going through Init is what opens
        // the lock then.
        return transit<Init>();
    }
    puzzle_.liftLockpick(v);
    if (v > 0)
        return Fini::Result::handled();
    // Back at the grab height the lock-pick is still held and can go sideways again.
    return transit<MoveHorizontal>();
}

bool MoveVertical::pushToTop(std::int32_t slot)
{
    Puzzle::Model& model = puzzle_.model();
    if (model.isNextInSequence(slot))
    {
        puzzle_.playSound(partRightSound);
        // The model's list decides which part is next and the view's flag keeps this part from
        // being pushed twice, so both change together.
        model.addPushedSlot(slot);
        puzzle_.setSlotPushed(slot);
        return true;
    }
    // With nothing up to drop, words say why the part does not stay.
    if (!refusalSaid_ && !model.getPushedSlots().empty())
        puzzle_.playSound(failSound);
    else if (!refusalSaid_)
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(outOfTurnReactive));
    // Further moves at the top come back here, since the slot is not marked as pushed; a new
    // MoveVertical starts with false again.
    refusalSaid_ = true;
    for (std::size_t other = 0; other < puzzle_.slotCount(); ++other)
        if (std::int32_t(other) != slot)
            puzzle_.releaseSlot(std::int32_t(other), false);
    // The sequence starts over from its first part, matching the pictures just released.
    model.clearPushedSlots();
    return false;
}

Fini::Result MoveVertical::release()
{
    const std::lock_guard lock(puzzle_.viewLock());
    // The shift has to be back at 0 before Idle is entered, or Idle's posted event would resume
    // the push with nothing held.
    puzzle_.lowerLockpick();
    const std::int32_t slot = puzzle_.model().getCurrentSlot();
    // A part held half way drops back with the lock-pick.
    if (!puzzle_.isSlotPushed(slot))
        puzzle_.releaseSlot(slot, true);
    return transit<Idle>();
}
}
