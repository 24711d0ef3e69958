/*
 * Turns mouse input into play on the lock: taking the lock-pick, carrying it along the row and
 * pushing a lock part up. A click moves Idle to MoveHorizontal, a high enough rise of the cursor
 * moves that to MoveVertical, and a released left button leads back to Idle from either. The press
 * point and the shift are kept in Puzzle, so they outlive each change of state.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_active.h"

#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"

#include "fini/reaction.h"
#include "game/src/gamecore/section.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
namespace
{
using Gamecore::Puzzles::OpeningVeltosOffice::PushGauge;

constexpr int leftRelease = FsmEvents::MouseEvent::LeftRelease;
constexpr int mouseMove = FsmEvents::MouseEvent::Move;
}

Idle::Idle() : puzzle_(ancestor<Puzzle>())
{
    // Covers the restart after a set slot: the shift is then still above 0, and the reaction to
    // this event goes back to MoveVertical.
    postEvent(EventGoToMoveHorzVert());
}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, EventGoToMoveHorzVert, MinigameEvents::Obj2dClick, MinigameEvents::Obj2dDragAndDrop,
                       MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result Idle::react(const EventGoToMoveHorzVert&)
{
    if (puzzle_.getShift() > 0)
        return transit<MoveVertical>();
    return Fini::Result::unhandled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    if (!puzzle_.isDragMask(event.object))
        return Fini::Result::unhandled();
    puzzle_.setPressPoint(Vector2(float(event.x), float(event.y)));
    return transit<MoveHorizontal>();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dDragAndDrop& event)
{
    if (!puzzle_.isDragMask(event.object))
        return Fini::Result::unhandled();
    event.accept();
    return Fini::Result::handled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    if (!puzzle_.isDragMask(event.object))
        return Fini::Result::unhandled();
    *event.cursor = interactCursor();
    return Fini::Result::handled();
}

MoveHorizontal::MoveHorizontal() : StateImpl(&Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc::moveRectHorz) {}

void MoveHorizontal::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MoveHorizontal, LocationEvents::MouseEvent>(desc);
}

Fini::Result MoveHorizontal::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == leftRelease)
        return transit<Idle>();
    if (event.kind != mouseMove)
        return Fini::Result::handled();
    const auto& config = puzzle_.getLock().getConfig();
    const std::int32_t rise = PushGauge::riseOf(puzzle_.getPressPoint().y, float(event.y));
    // The comparison is strict: with a safe distance of 20, a rise of 20 still travels and 21
    // pushes. A travelling lock-pick has to arrive first.
    if (rise > config.getLockpick().safeVertMoveDistance && !puzzle_.isTravelling())
        return transit<MoveVertical>();
    const std::lock_guard viewLock(puzzle_.getSection()->getViewLock());
    // A cursor over no slot gives -1, which is refused and leaves the press point alone. Otherwise
    // only its x follows, so the rise is still measured from the height where the lock-pick was
    // taken.
    if (puzzle_.moveLockpickToSlot(config.slotUnderCursor(float(event.x)).value_or(-1), false))
        puzzle_.setPressPoint(Vector2(float(event.x), puzzle_.getPressPoint().y));
    return Fini::Result::handled();
}

MoveVertical::MoveVertical()
    : StateImpl(&Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc::moveRectVert),
      gauge_(puzzle_.getLock().getConfig().getLockpick().maxShift)
{
    // A lock-pick let go shortly before may still be sinking, which would work against the push.
    puzzle_.stopSinking();
}

void MoveVertical::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MoveVertical, LocationEvents::MouseEvent>(desc);
}

Fini::Result MoveVertical::react(const LocationEvents::MouseEvent& event)
{
    Puzzle::Model& lock = puzzle_.getLock();
    const auto slot = std::size_t(lock.getCurrentSlot());
    const std::lock_guard viewLock(puzzle_.getSection()->getViewLock());
    if (event.kind == leftRelease)
    {
        puzzle_.resetLockpick();
        if (!puzzle_.isRaised(slot))
            puzzle_.resetSlot(slot, true);
        return transit<Idle>();
    }
    if (event.kind != mouseMove)
        return Fini::Result::handled();

    const PushGauge::Step step = gauge_.push(PushGauge::riseOf(puzzle_.getPressPoint().y, float(event.y)));
    if (step.springOut && !puzzle_.isSoundPlaying(springOutSound_))
        springOutSound_ = puzzle_.playSound("sfx_spring_out");
    if (step.springIn && !puzzle_.isSoundPlaying(springInSound_))
        springInSound_ = puzzle_.playSound("sfx_spring_in");
    // Stored before the slot can be set, because that case leaves the method early and Idle reads
    // the shift to resume the push.
    puzzle_.setShift(step.shift);
    if (step.atTop && !puzzle_.isRaised(slot) && pushAtTop(step.shift))
        return transit<Init>();
    puzzle_.applyShift(step.shift);
    // Starting took more than the safe distance, but the push ends only at 0, so a small dip of
    // the cursor keeps it going.
    if (step.shift == 0)
        return transit<MoveHorizontal>();
    return Fini::Result::handled();
}

bool MoveVertical::pushAtTop(std::int32_t shift)
{
    const auto slot = std::size_t(puzzle_.getLock().getCurrentSlot());
    const Puzzle::Model::Push push = puzzle_.getLock().pushToTop(std::int32_t(slot));
    if (push == Puzzle::Model::Push::Set)
    {
        puzzle_.playSound("sfx_lockpart_right");
        puzzle_.raiseSlot(slot);
        // The caller skips its own applyShift once the slot is set.
        puzzle_.applyShift(shift);
        return true;
    }
    if (push == Puzzle::Model::Push::MissedDrop)
        puzzle_.playSound("sfx_lock_fail");
    if (gauge_.takeDust())
        puzzle_.showDust(slot);
    // The pushed slot is left out, as the caller places it by the shift right after.
    for (std::size_t other = 0; other < puzzle_.getLock().getConfig().getSlotCount(); ++other)
    {
        if (other != slot)
            puzzle_.resetSlot(other, false);
    }
    return false;
}
}
