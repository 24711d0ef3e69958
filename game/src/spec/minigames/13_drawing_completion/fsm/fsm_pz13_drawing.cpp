/*
 * Carries one pencil stroke from press to fade. While the button is held, mouse moves go to the
 * Stroke, whose start and width then place the stroke's picture. Release compares the stroke with
 * the target lines, adds a fitting one to the model and starts the fade. From then on Update
 * lowers the alpha, and at the end a posted event leads to Init, unless a press on the arm leaves
 * the state sooner. Scene objects are changed under the section's view lock.
 */
#include "game/src/spec/minigames/13_drawing_completion/fsm/fsm_pz13.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"

#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "game/src/gamecore/section.h"

#include <mutex>

namespace FsmStates::LocationStates::Puzzles::DrawingCompletion
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::LoopCue;
using Gamecore::Puzzles::DrawingCompletion::Stroke;

const CrcString strokeName("line");
const CrcString correctLineName("correct_line");
const CrcString strokeCursor("pencil");
// A stroke grown at its start is drawn at this depth.
constexpr float grownStrokeZ = 5.2f;
constexpr float drawingSoundFade = 0.1f;
const CrcString missedReactive = reactiveId("drawing_completion", "stroke_draws_nothing");
}

// The ruler's line is taken once, at the press, and its angle serves both the stroke and the line
// drawn from it. The picture starts with no length and grows with the moves.
Drawing::Drawing()
    : puzzle_(puzzleOf(*this)), stroke_(puzzle_.rulerLine(), puzzle_.model().getConfig(), puzzle_.mousePosition()),
      strokeZ_(puzzle_.model().getConfig().getLinesZ()),
      drawingSound_(puzzle_, "sfx_ruler_drawing_line", drawingSoundFade)
{
    const std::lock_guard lock(puzzle_.getSection()->getViewLock());
    const Vector2& start = stroke_.getStart();
    strokeObject_ =
        &puzzle_.createLine(strokeName, Vector3(start.x, start.y, strokeZ_), stroke_.getRuler().getAngle(), 0.0f);
}

void Drawing::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Drawing, FsmEvents::Update, LocationEvents::MouseEvent, EventGoToInitState,
                       LocationEvents::UpdateCursor>(desc);
}

Fini::Result Drawing::react(const FsmEvents::Update& event)
{
    // Update is reported as unhandled on every path, also when the fade has used it.
    if (!fade_.isFading())
        return Fini::Result::unhandled();
    const bool ended = fade_.advance(event.dt);
    const std::lock_guard lock(puzzle_.getSection()->getViewLock());
    strokeObject_->setAlphaBase(fade_.getAlpha());
    if (ended)
    {
        // Posted and not returned as a transition, so that this reaction can still mark the
        // stroke's picture for destruction and report Update as unhandled.
        postEvent(EventGoToInitState());
        strokeObject_->markForDestruction();
    }
    return Fini::Result::unhandled();
}

Fini::Result Drawing::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::Move)
    {
        // The stroke is told whether the sound already plays and answers with a cue; a cue that is
        // neither Start nor Stop leaves the sound as it is.
        const LoopCue cue = stroke_.moveTo(Vector2(static_cast<float>(event.x), static_cast<float>(event.y)),
                                           fade_.isFading(), drawingSound_.isPlaying());
        if (cue == LoopCue::Start)
            drawingSound_.start();
        else if (cue == LoopCue::Stop)
            drawingSound_.stop();
        showStroke();
    }
    else if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        release();
    }
    else if (event.kind == FsmEvents::MouseEvent::LeftPress && fade_.isFading() && !puzzle_.model().isSolved())
    {
        // Once the last line is drawn the arm can no longer be taken, so the fade runs to its end
        // and the state is left through Init.
        return takeArm(static_cast<float>(event.x), static_cast<float>(event.y));
    }
    return Fini::Result::handled();
}

Fini::Result Drawing::react(const EventGoToInitState&)
{
    return transit<Init>();
}

Fini::Result Drawing::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = strokeCursor;
    return Fini::Result::handled();
}

void Drawing::showStroke()
{
    const std::lock_guard lock(puzzle_.getSection()->getViewLock());
    // The new depth stays for the rest of the stroke, even if later moves go the other way.
    if (stroke_.hasStartMoved())
        strokeZ_ = grownStrokeZ;
    const Vector2& start = stroke_.getStart();
    Puzzle::placeLine(*strokeObject_, Vector3(start.x, start.y, strokeZ_), stroke_.getRuler().getAngle(),
                      stroke_.getWidth());
}

void Drawing::release()
{
    Gamecore::Puzzles::DrawingCompletion::Model& model = puzzle_.model();
    bool drawn = false;
    if (const std::optional<std::size_t> match = stroke_.match(model))
    {
        // The width may be negative, which lays the line backwards from its position: a stroke
        // from x 380 to 580 past a target from 400 to 550 gives position 550 and width -150.
        const Stroke::Fit fit = stroke_.fit(model.getConfig().getTargetLines()[*match]);
        const float angle = stroke_.getRuler().getAngle();
        // Over the ruler, however the stroke was drawn.
        const Vector3 position(fit.position.x, fit.position.y, model.getConfig().getLinesZ());
        const std::lock_guard lock(puzzle_.getSection()->getViewLock());
        // The picture is made before the length is checked. A fit that is too short has it
        // destroyed again and adds nothing to the model, so scene and model agree.
        SceneObject2d& line = puzzle_.createLine(correctLineName, position, angle, fit.width);
        drawn = fit.isLongEnough();
        if (drawn)
            model.addDrawnLine(fit.width, angle, position, static_cast<std::uint32_t>(*match));
        else
            line.markForDestruction();
    }
    // A stroke that matches no line and one whose fit is too short end alike, with the wrong-line
    // sound and the tooltip.
    puzzle_.playSfx(drawn ? "sfx_ruler_right_line" : "sfx_ruler_wrong_line");
    if (!drawn)
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(missedReactive));
    fade_.start();
}

// The fading stroke goes at once, so that the player need not wait for it.
Fini::Result Drawing::takeArm(float x, float y)
{
    // Takes the view lock itself, so it is called before the lock below.
    const Puzzle::ArmPart part = puzzle_.armPartAt(x, y);
    if (part == Puzzle::ArmPart::None)
        return Fini::Result::handled();
    {
        const std::lock_guard lock(puzzle_.getSection()->getViewLock());
        strokeObject_->markForDestruction();
    }
    if (part == Puzzle::ArmPart::Ruler)
        return transit<PanelBoardRulerRotation>();
    // Played here as in Active, since PanelBoardMovement does not play it on entry.
    puzzle_.playSfx("sfx_ruler_take");
    return transit<PanelBoardMovement>();
}
}
