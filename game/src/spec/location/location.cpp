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

// The product's game state always makes the product's model.
Location::Location() : specModel_(static_cast<Gamecore::SpecModel&>(getModel()))
{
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
    Gamecore::EtherHob& round = specModel_.getEtherHob();
    if (carriesCursor && round.isRunningInCurrentLocation())
        round.setMousePos(float(event.x), float(event.y));
    return LocationBase::react(event);
}
}
