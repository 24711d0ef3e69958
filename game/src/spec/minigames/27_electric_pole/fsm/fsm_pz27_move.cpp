/*
 * Holds one point from the moment it is taken up until it is hung or cancelled. The constructor
 * marks the point as dragged and makes points unpickable, and the destructor undoes both, however
 * the state is left. A left release goes to drop(), which tests the new wires against the scene
 * and the pin against the model; a refusal stays in this state, while success changes the model
 * and goes to Init, which redraws from it.
 */
#include "game/src/spec/minigames/27_electric_pole/fsm/fsm_pz27.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles::ElectricPole
{
namespace
{
const CrcString offAPinReactive = reactiveId("electric_pole", "drop_off_a_pin");
const CrcString crossingReactive = reactiveId("electric_pole", "wire_crosses");
const CrcString pinTakenReactive = reactiveId("electric_pole", "pin_taken");
const CrcString twoFeedsReactive = reactiveId("electric_pole", "two_feeds");
const CrcString twoLampsReactive = reactiveId("electric_pole", "two_lamp_pins");

// The words that say why a drop is refused; none where nothing was held.
const CrcString* refusalReactive(Gamecore::Puzzles::ElectricPole::Refusal refusal)
{
    using Gamecore::Puzzles::ElectricPole::Refusal;
    switch (refusal)
    {
    case Refusal::PinTaken:
        return &pinTakenReactive;
    case Refusal::TwoFeeds:
        return &twoFeedsReactive;
    case Refusal::TwoFinals:
        return &twoLampsReactive;
    // NoSuchPoint still counts as a refusal in drop(): it sparks at the pin, but no words are
    // shown.
    case Refusal::None:
    case Refusal::NoSuchPoint:
        break;
    }
    return nullptr;
}
}

Move::Move() : puzzle_(ancestor<Puzzle>())
{
    const Parameters* taken = getFsm().getParameters<Parameters>();
    held_ = PointRef(taken->connector, taken->point);
    puzzle_.setDragged(held_);
    // Idle enters this state only with a point found through a view, so the view is used unchecked
    // here and in drop().
    puzzle_.view()->setPointsPickable(false);
    puzzle_.playSound(Puzzle::takeSound);
}

Move::~Move()
{
    puzzle_.setDragged(std::nullopt);
    if (PoleView* view = puzzle_.view())
        view->setPointsPickable(true);
}

void Move::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Move, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result Move::react(const LocationEvents::MouseEvent& event)
{
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
        return drop(event.x, event.y);
    if (event.kind == FsmEvents::MouseEvent::RightPress)
        return cancel();
    return Fini::Result::unhandled();
}

Fini::Result Move::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = holdingCursor();
    return Fini::Result::handled();
}

// Points do not hide the pins while one is held (see Move's entry): the
// object under the cursor is a pin or nothing to drop on.
Fini::Result Move::drop(int x, int y)
{
    PoleView& view = *puzzle_.view();
    // With nothing under the cursor objectAt gives null, which matches no pin and ends up as a
    // miss too.
    const std::optional<std::uint32_t> target = view.findPickablePin(puzzle_.objectAt(x, y));
    if (!target)
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(offAPinReactive));
        return Fini::Result::unhandled();
    }
    Gamecore::Puzzles::ElectricPole::Model& model = puzzle_.model();
    const auto [connector, point] = held_;
    const Vector2 at = view.pinPosition(*target);
    // The list outlives a failed drop, so without clearing it the next attempt would repeat the
    // old sparks.
    sparks_.clear();
    bool collision = false;
    // Only neighbours that hang on a pin are tested; a loose one has no settled wire yet. The
    // check also keeps point - 1 from wrapping round at point 0. A neighbour on the target pin
    // itself gives a wire of no length, which counts as a collision without sparks.
    if (point > 0)
        if (const std::optional<std::uint32_t> before = model.getPin(connector, point - 1))
            collision = view.segmentTest(view.pinPosition(*before), at, *before, *target, held_, sparks_);
    if (point + 1 < model.getNumPoints(connector))
        if (const std::optional<std::uint32_t> after = model.getPin(connector, point + 1))
            collision = view.segmentTest(at, view.pinPosition(*after), *target, *after, held_, sparks_) || collision;
    for (const Vector2& position : sparks_)
        puzzle_.spark(position);
    // The model's refusal is looked at before the collision, so when both apply the player sees
    // the sparks of both but only the words for the refusal.
    if (const Gamecore::Puzzles::ElectricPole::Refusal refusal = model.refusal(connector, point, *target);
        refusal != Gamecore::Puzzles::ElectricPole::Refusal::None)
    {
        puzzle_.spark(at);
        if (const CrcString* reactive = refusalReactive(refusal))
            postEvent(TopmostBubbleEvents::ShowReactiveTooltip(*reactive));
        return Fini::Result::unhandled();
    }
    if (collision)
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(crossingReactive));
        return Fini::Result::handled();
    }
    // The model has to change before the transition, because Init places the point from the model.
    model.setPin(connector, point, *target);
    puzzle_.playSound(Puzzle::connectedSound);
    return transit<Init>();
}

Fini::Result Move::cancel()
{
    // A point of a connector that the model calls fixed loses its pin and hangs loose afterwards.
    // For other connectors the model is untouched, so the redraw in Init returns the point to the
    // pin it had.
    if (puzzle_.model().isFixed(held_.first))
        puzzle_.model().setPin(held_.first, held_.second, std::nullopt);
    puzzle_.playSound(Puzzle::leaveSound);
    return transit<Init>();
}
}
