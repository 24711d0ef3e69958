#include "spec/location/location.h"

#include "spec/ether/gamecore/ether_hob.h"
#include "spec/gamecore/spec_model.h"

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

Fini::Result Location::react(const FsmEvents::MouseEvent& event)
{
    // Moves, and the hover sent every frame the cursor rests over the window.
    const bool carriesCursor =
        event.kind == FsmEvents::MouseEvent::Move || event.kind == FsmEvents::MouseEvent::Hover;
    // Asked anew each time: loading a game replaces the model under this state.
    // The product's game state always makes the product's model.
    Gamecore::EtherHob& round = static_cast<Gamecore::SpecModel&>(getModel()).getEtherHob();
    if (carriesCursor && round.isRunningInCurrentLocation())
        round.setMousePos(float(event.x), float(event.y));
    return LocationBase::react(event);
}
}
