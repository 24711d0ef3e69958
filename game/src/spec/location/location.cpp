/*
 * Sets the HUD up from the spec model when its section states are initialised, and passes cursor
 * positions to the model's ether round ahead of the base's mouse handling. Both paths fetch the
 * model through getSpecModel, and the HUD is changed here only by posted events.
 */
#include "game/src/spec/location/location.h"

#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/spec_model.h"

#include "game/src/fsm/hud/hud_events.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Location> locationRegistration;
}

void Location::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Location, FsmEvents::MouseEvent>(desc);
}

void Location::onInitHudSectionStates(Gamecore::Section*)
{
    const Gamecore::SpecModel& model = getSpecModel();
    // Nothing is posted when the sides are enabled: this step only hides them.
    if (!model.isHudSidesEnabled())
        postEvent(HudEvents::HideSides(true));
    if (model.hasVeltoMessages())
    {
        postEvent(HudEvents::RefreshVeltoEmotion());
        postEvent(HudEvents::ShowVeltoEmotion(true));
        postEvent(HudEvents::ShowVeltoSpeech(true));
    }
    else
    {
        postEvent(HudEvents::HideVeltoEmotion(true));
        postEvent(HudEvents::HideVeltoSpeech(true));
    }
}

Gamecore::SpecModel& Location::getSpecModel() const
{
    // The product's game state always makes the product's model.
    return static_cast<Gamecore::SpecModel&>(getModel());
}

Fini::Result Location::react(const FsmEvents::MouseEvent& event)
{
    // Moves, and the hover sent every frame the cursor rests over the window.
    const bool carriesCursor = event.kind == FsmEvents::MouseEvent::Move || event.kind == FsmEvents::MouseEvent::Hover;
    Gamecore::EtherHob& round = getSpecModel().getEtherHob();
    if (carriesCursor && round.isRunningInCurrentLocation())
        round.setMousePos(float(event.x), float(event.y));
    // Runs whatever the event's kind, and its result is the one returned, so storing the cursor
    // does not consume the event.
    return LocationBase::react(event);
}
}
