/*
 * Judges the release in the constructor, then runs the disc back to rest over the following
 * updates. A release at the stop dials the slot into the model at once; a shorter one leaves the
 * model alone. At rest the state posts an event to itself, and the reaction to it makes the
 * transit.
 */
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_disc_rotation_back.h"

#include "game/src/fsm/location/puzzles/puzzle_reactive_id.h"
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_wrong_combination.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"

namespace FsmStates::LocationStates::Puzzles::DiscTelephone
{
namespace
{
const Fini::StateRegistration<DiscRotationBack> discRotationBackRegistration;

constexpr const char* rollingDownSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_disc_rolling_down";
constexpr const char* letterSound = "/sound/sfx/minigames/pz19_disc_telephone/sfx_phone_letter_appears";
const CrcString shortDialReactive = reactiveId("disc_telephone", "short_dial");

const DiscRotationBack::Parameters& released(const Fini::Fsm& fsm)
{
    // Static because a reference is returned: the fallback has to outlive the call.
    static const DiscRotationBack::Parameters none;
    const DiscRotationBack::Parameters* given = fsm.getParameters<DiscRotationBack::Parameters>();
    return given ? *given : none;
}
}

DiscRotationBack::DiscRotationBack()
    : puzzle_(ancestor<Puzzle>()), return_(released(getFsm()).angle), slot_(released(getFsm()).slot)
{
    rollingSfx_ = puzzle_.playSound(rollingDownSound, true);
    Gamecore::Puzzles::DiscTelephone::Model& model = puzzle_.model();
    // The order of the tests matters: the slot must exist and be in range before its stop is
    // looked up. With a stop of 168 degrees, letting go at 148 does not count.
    if (!slot_ || *slot_ >= model.getConfig().getNumSlots() ||
        !Gamecore::Puzzles::DiscTelephone::isAtStop(return_.getAngle(), model.getConfig().getSlotMaxAngleDeg(*slot_)))
    {
        counts_ = false;
        if (slot_)
            postEvent(TopmostBubbleEvents::ShowReactiveTooltip(shortDialReactive));
        return;
    }
    // The letter shows at the release, before the disc is back.
    if (model.dialSlot(*slot_))
    {
        // Reached when dialSlot() returns true; otherwise the slip and the tone are left out, yet
        // counts_ stays true and the disc runs back all the same.
        puzzle_.updateText();
        puzzle_.playSound(letterSound);
    }
}

DiscRotationBack::~DiscRotationBack()
{
    puzzle_.stopSound(rollingSfx_);
}

void DiscRotationBack::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<DiscRotationBack, FsmEvents::Update, EventGoToInitState, EventGoToWrongCombinationState>(desc);
}

Fini::Result DiscRotationBack::react(const FsmEvents::Update& event)
{
    // Keeps the events below from being posted again if another update arrives before the transit.
    if (atRest_)
        return Fini::Result::unhandled();
    if (return_.step(event.dt, puzzle_.model().getConfig().getBackRotationSpeed()))
    {
        puzzle_.setDiscAngle(return_.getAngle());
        return Fini::Result::unhandled();
    }
    // Set to exactly 0, so no remainder of the last step is left in the disc's rotation.
    puzzle_.setDiscAngle(0.0f);
    atRest_ = true;
    // For a wrong word both events are posted, this one first. The Init event behind it does not
    // cut the wrong call short, because WrongCombination reacts to its own EventGoToInitState,
    // which is a different type.
    if (puzzle_.model().isWrongCombination())
        postEvent(EventGoToWrongCombinationState());
    postEvent(EventGoToInitState());
    return Fini::Result::unhandled();
}

Fini::Result DiscRotationBack::react(const EventGoToInitState&)
{
    return transit<Init>();
}

Fini::Result DiscRotationBack::react(const EventGoToWrongCombinationState&)
{
    return transit<WrongCombination>();
}
}
