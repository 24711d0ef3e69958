/*
 * Runs the drawing arm while it waits, is dragged or is turned. Active decides from the cursor's
 * place whether a left press starts a pencil stroke, takes the ruler knee or takes the ruler. The
 * two holding states change the scene at each mouse move under the section's view lock, and write
 * the model only on release, before going to Init. They share the resting cursor and the refusal
 * to leave the section through ArmHeld.
 */
#include "game/src/spec/minigames/13_drawing_completion/fsm/fsm_pz13.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "game/src/gamecore/section.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::DrawingCompletion
{
namespace
{
// Looped sounds of the arm stop with this fade, in seconds.
constexpr float armSoundFade = 0.3f;

const CrcString pencilCursor("pencil");

Vector2 positionOf(const SceneObject2d& object)
{
    return {object.getPosition().x, object.getPosition().y};
}
}

Active::Active() : puzzle_(puzzleOf(*this)) {}

void Active::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Active, LocationEvents::UpdateCursor, LocationEvents::MouseEvent>(desc);
}

Fini::Result Active::react(const LocationEvents::UpdateCursor& event)
{
    const Vector2 point(static_cast<float>(event.x), static_cast<float>(event.y));
    // Kept for the next left press, which reads this flag and not its own position, so a cursor
    // update has to come before a press that is to draw.
    canDraw_ = puzzle_.rulerLine().allowsPencil(puzzle_.model().getConfig(), point);
    if (canDraw_)
    {
        *event.cursor = pencilCursor;
        return Fini::Result::handled();
    }
    const std::lock_guard lock(puzzle_.getSection()->getViewLock());
    *event.cursor = puzzle_.isOverRuler(point.x, point.y) || puzzle_.isOverRulerKnee(point.x, point.y)
                        ? interactCursor()
                        : idleCursor();
    return Fini::Result::handled();
}

Fini::Result Active::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind != FsmEvents::MouseEvent::LeftPress)
        return Fini::Result::unhandled();
    // Tested before the arm, so a press draws wherever the pencil is allowed, even if a part of
    // the arm lies there too.
    if (canDraw_)
        return transit<Drawing>();
    switch (puzzle_.armPartAt(static_cast<float>(event.x), static_cast<float>(event.y)))
    {
    case Puzzle::ArmPart::RulerKnee:
        puzzle_.playSfx("sfx_ruler_take");
        return transit<PanelBoardMovement>();
    case Puzzle::ArmPart::Ruler:
        return transit<PanelBoardRulerRotation>();
    case Puzzle::ArmPart::None:
        break;
    }
    return Fini::Result::unhandled();
}

void ArmHeld::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ArmHeld, LocationEvents::UpdateCursor, GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result ArmHeld::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

// The drag starts from both the mouse and the knee, so the knee keeps its offset from the cursor:
// taken at (301, 401) while it lies at (300, 400), a move to (301, 381) puts it at (300, 380).
PanelBoardMovement::PanelBoardMovement()
    : puzzle_(puzzleOf(*this)), drag_(puzzle_.mousePosition(), positionOf(puzzle_.part(Config::RulerKnee)),
                                      puzzle_.model().getConfig().getRulerLimitY()),
      moveSound_(puzzle_, "sfx_ruler_move", armSoundFade)
{
}

void PanelBoardMovement::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PanelBoardMovement, LocationEvents::MouseEvent>(desc);
}

Fini::Result PanelBoardMovement::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
    {
        const auto step = drag_.moveTo(Vector2(static_cast<float>(event.x), static_cast<float>(event.y)));
        moveSound_.play(step.moving);
        const std::lock_guard lock(puzzle_.getSection()->getViewLock());
        // The step holds a change, not a place. The bars are turned after the knee has moved
        // because they follow from it, and one lock covers both.
        puzzle_.moveRulerKnee(step.change.x, step.change.y);
        puzzle_.updateArm();
    }
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        puzzle_.playSfx("sfx_ruler_placed");
        // Read back from the scene, not from the mouse, so the model gets the place left after the
        // arm's reach has limited the drag.
        puzzle_.model().rulerKneePosition_ = puzzle_.part(Config::RulerKnee).getPosition();
        return transit<Init>();
    }
    return Fini::Result::handled();
}

// Angles are measured about the ruler's position. With that at (300, 400), a press at (303, 403)
// lies at 45 degrees and a move to (300, 500) at 90, so the ruler turns by 45.
PanelBoardRulerRotation::PanelBoardRulerRotation()
    : puzzle_(puzzleOf(*this)),
      turn_(positionOf(puzzle_.part(Config::Ruler)), puzzle_.mousePosition(), puzzle_.model().rulerAngle_),
      rotateSound_(puzzle_, "sfx_ruler_rotate", armSoundFade)
{
}

void PanelBoardRulerRotation::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PanelBoardRulerRotation, LocationEvents::MouseEvent>(desc);
}

Fini::Result PanelBoardRulerRotation::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
    {
        const auto step = turn_.turnTo(puzzle_.mousePosition());
        rotateSound_.play(step.turning);
        const std::lock_guard lock(puzzle_.getSection()->getViewLock());
        puzzle_.setRulerAngle(step.angle);
    }
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        // Until here the model still has the angle from before the turn.
        puzzle_.model().rulerAngle_ = turn_.getPendingAngle();
        return transit<Init>();
    }
    return Fini::Result::handled();
}
}
