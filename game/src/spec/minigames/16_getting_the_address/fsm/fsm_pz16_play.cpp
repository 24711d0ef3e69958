/*
 * Handles what the player does between two runs of the device: turning date digits, pressing the
 * button, and taking, carrying and dropping foils. Idle sorts each click and either starts a run,
 * changes the date or hands a foil to FoilMovement, which keeps it until it lands in a slot or
 * goes back to the pack. FoilExchange sits between two carries when the slot dropped on is
 * occupied. The states pass foil and slot indices through the machine's parameters, which must be
 * set before the transition because the next constructor reads them. Slot contents live in the
 * model, and a foil in hand belongs to no slot there.
 */
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_play.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16_path_line_showing.h"
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16.h"

#include "fini/reaction.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
const CrcString dateAlreadyCorrect = reactiveId(registryId, "date_already_correct");

namespace
{
const CrcString slotLocked = reactiveId(registryId, "slot_locked");
using Gamecore::Puzzles::GettingTheAddress::Config;
using Model = Gamecore::Puzzles::GettingTheAddress::Model;

const char* const digitSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_digit_buttons";
const char* const takeSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_foil_take";
const char* const putSound = "/sound/sfx/minigames/pz16_getting_the_address/sfx_adress_foil_put";

// Above everything while carried.
constexpr float carriedDepth = 2.0f;

// Three model records describe one placement: the slot's foil, the foil's in-slot flag and the
// slot's busy flag. They have to change together. The flag of a foil already in the slot is not
// cleared here, so a caller filling a busy slot must detach the old foil first, as FoilExchange
// does.
void putIntoSlot(Puzzle& puzzle, std::size_t foil, std::size_t slot)
{
    Model& model = puzzle.model();
    const Vector3 at = puzzle.getSlotPosition(slot);
    puzzle.setFoilPosition(foil, at.x, at.y);
    model.setSlotFoil(slot, std::uint32_t(foil));
    model.setFoilInSlot(foil, true);
    model.setSlotBusy(slot, true);
}
}

Idle::Idle() : puzzle_(ancestor<Puzzle>()) {}

void Idle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Idle, MinigameEvents::Obj2dPress, MinigameEvents::Obj2dUnpress, MinigameEvents::Obj2dClick,
                       MinigameEvents::Obj2dUpdateCursor>(desc);
}

Fini::Result Idle::react(const MinigameEvents::Obj2dPress& event)
{
    // The press only changes the button's look; the run starts on the click. Unhandled is returned
    // even for the button, so the event is not consumed here.
    if (puzzle_.isButtonOff() && puzzle_.isButton(event.object))
        puzzle_.setButtonTemporaryPressed(true);
    return Fini::Result::unhandled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUnpress& event)
{
    if (puzzle_.isButtonOff() && puzzle_.isButton(event.object))
        puzzle_.setButtonTemporaryPressed(false);
    return Fini::Result::unhandled();
}

Fini::Result Idle::react(const MinigameEvents::Obj2dClick& event)
{
    Model& model = puzzle_.model();
    if (puzzle_.isButtonOff() && puzzle_.isButton(event.object))
    {
        puzzle_.setButtonTemporaryPressed(false);
        puzzle_.setButtonReleased(false);
        postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
        if (model.isDateCorrect())
            return transit<PathLineShowing>();
        return transit<WrongDate>();
    }
    if (const std::optional<std::size_t> digit = puzzle_.findDigitByMask(event.object))
        return turnDigit(*digit);

    // Reached only when the click hit neither the working button nor a digit, so those two win
    // over a foil.
    const std::optional<std::size_t> foil = foilToTake(event);
    if (!foil)
        return Fini::Result::unhandled();
    puzzle_.playSound(takeSound);
    if (const std::optional<std::size_t> slot = model.findSlotOfFoil(*foil))
    {
        // A locked foil stays where it is.
        if (model.isSlotLocked(*slot))
            return Fini::Result::handled();
        // Undoes the three records set by putIntoSlot, so the slot is free while its foil is
        // carried. A foil from the pack is in no slot and skips this.
        model.setSlotFoil(*slot, std::nullopt);
        model.setFoilInSlot(*foil, false);
        model.setSlotBusy(*slot, false);
    }
    // A foil sent back to the pack was left at returnedAlpha, so full opacity is restored on
    // taking it.
    puzzle_.setFoilAlpha(*foil, 1.0f);
    getFsm().setParameters(FoilMovement::Parameters{std::uint32_t(*foil)});
    return transit<FoilMovement>();
}

Fini::Result Idle::turnDigit(std::size_t digit)
{
    Model& model = puzzle_.model();
    // Once the date is right its digits are frozen: a further click gets a tooltip and changes
    // nothing.
    if (model.isDateCorrect())
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(dateAlreadyCorrect));
        return Fini::Result::handled();
    }
    postEvent(TopmostBubbleEvents::ForceHideAllBubbles());
    // Counts up by one and wraps: 4 becomes 5, and 9 becomes (9 + 1) % 10 = 0.
    model.setDateDigit(digit, std::uint8_t((model.getDateDigit(digit) + 1) % 10));
    model.setDigitsBlink(false);
    puzzle_.pressDigit(digit);
    puzzle_.playSound(digitSound);
    return transit<Init>();
}

// Tries the foil's own node, then a pack, then the slot under the pointer. The slot route refuses
// locked slots itself; the node route does not, which is why the click handler tests the lock
// again.
std::optional<std::size_t> Idle::foilToTake(const MinigameEvents::Obj2dClick& event) const
{
    if (const std::optional<std::size_t> foil = puzzle_.findFoilByNode(event.object))
        return foil;
    if (const std::optional<std::size_t> foil = puzzle_.findFreeFoilOfPack(event.object))
        return foil;
    const Model& model = puzzle_.model();
    const std::optional<std::size_t> slot = puzzle_.hitTestSlots(float(event.x), float(event.y));
    if (!slot || !model.isSlotBusy(*slot) || model.isSlotLocked(*slot))
        return std::nullopt;
    const std::optional<std::uint32_t> index = model.getSlotFoilIndex(*slot);
    // A busy slot is expected to name a foil. If it names none, or an index past the last foil,
    // nothing is taken.
    ORB_CHECK(index);
    if (!index || *index >= model.getNumFoils())
        return std::nullopt;
    return *index;
}

Fini::Result Idle::react(const MinigameEvents::Obj2dUpdateCursor& event)
{
    *event.cursor = isInteractive(event) ? interactCursor() : idleCursor();
    return Fini::Result::handled();
}

// Follows the tests of the click handler, so the two should be changed together. Digits lose the
// interactive cursor once the date is right, although clicking them still brings up the tooltip.
bool Idle::isInteractive(const MinigameEvents::Obj2dUpdateCursor& event) const
{
    const Model& model = puzzle_.model();
    if (puzzle_.isButtonOff() && puzzle_.isButton(event.object))
        return true;
    if (!model.isDateCorrect() && puzzle_.findDigitByMask(event.object))
        return true;
    if (const std::optional<std::size_t> foil = puzzle_.findFoilByNode(event.object))
    {
        const std::optional<std::size_t> slot = model.findSlotOfFoil(*foil);
        if (slot && !model.isSlotLocked(*slot))
            return true;
    }
    if (puzzle_.findFreeFoilOfPack(event.object))
        return true;
    const std::optional<std::size_t> slot = puzzle_.hitTestSlots(float(event.x), float(event.y));
    return slot && model.isSlotBusy(*slot) && !model.isSlotLocked(*slot);
}

FoilMovement::FoilMovement() : puzzle_(ancestor<Puzzle>()), foil_(getFsm().getParameters<Parameters>()->foil)
{
    // Raised at once, so the foil is already on top before the first pointer move.
    puzzle_.setFoilZ(foil_, carriedDepth);
}

void FoilMovement::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FoilMovement, LocationEvents::MouseEvent, LocationEvents::UpdateCursor,
                       GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result FoilMovement::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result FoilMovement::react(const LocationEvents::MouseEvent& event)
{
    switch (event.kind)
    {
    case FsmEvents::MouseEvent::Move:
        puzzle_.setFoilPosition(foil_, float(event.x), float(event.y), carriedDepth);
        return Fini::Result::handled();
    case FsmEvents::MouseEvent::LeftRelease:
        return drop(event.x, event.y);
    case FsmEvents::MouseEvent::RightRelease:
        puzzle_.playSound(putSound);
        return backToPack();
    default:
        return Fini::Result::handled();
    }
}

// A miss sends the foil to the pack, a locked slot leaves it in hand, a busy slot leads to an
// exchange and a free one takes it.
Fini::Result FoilMovement::drop(int x, int y)
{
    const std::optional<std::size_t> slot = puzzle_.hitTestSlots(float(x), float(y));
    if (!slot)
        return backToPack();
    const Model& model = puzzle_.model();
    if (model.isSlotLocked(*slot))
    {
        postEvent(TopmostBubbleEvents::ShowReactiveTooltip(slotLocked));
        return Fini::Result::handled();
    }
    puzzle_.playSound(putSound);
    if (model.isSlotBusy(*slot))
    {
        getFsm().setParameters(FoilExchange::Parameters{std::uint32_t(foil_), std::uint32_t(*slot)});
        return transit<FoilExchange>();
    }
    putIntoSlot(puzzle_, foil_, *slot);
    return transit<Init>();
}

Fini::Result FoilMovement::backToPack()
{
    // No slot records need clearing: the foil was detached when it was picked up or driven out.
    puzzle_.returnFoilToPack(foil_);
    puzzle_.setFoilAlpha(foil_, Puzzle::returnedAlpha);
    return transit<Init>();
}

FoilExchange::FoilExchange()
{
    Puzzle& puzzle = ancestor<Puzzle>();
    Model& model = puzzle.model();
    const Parameters& dropped = *getFsm().getParameters<Parameters>();
    // Read before putIntoSlot overwrites it. If foil 1 is dropped on slot 2 holding foil 5,
    // oldFoil_ becomes 5, foil 5 loses its in-slot flag, slot 2 names foil 1, and foil 5 is
    // carried next.
    oldFoil_ = model.getSlotFoilIndex(dropped.slot);
    if (oldFoil_)
        model.setFoilInSlot(*oldFoil_, false);
    putIntoSlot(puzzle, dropped.foil, dropped.slot);
    // The constructor only posts an event; the transition itself is made in the reaction to it.
    postEvent(EventGoToMoveState());
}

void FoilExchange::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FoilExchange, LocationEvents::UpdateCursor, EventGoToMoveState>(desc);
}

Fini::Result FoilExchange::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result FoilExchange::react(const EventGoToMoveState&)
{
    // A busy slot that named no foil leaves nothing to carry on.
    if (!oldFoil_)
        return transit<Init>();
    getFsm().setParameters(FoilMovement::Parameters{*oldFoil_});
    return transit<FoilMovement>();
}
}
