/*
 * Registers the HUD state and routes the three requests that open an exclusive panel through a
 * fixed order of regions.
 */
#include "game/src/spec/hud/hud.h"

#include "fini/rule_functor.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Hud> hudRegistration;
}

// Index 0 gives the first region and 3 the last; 4, or an event already handled, ends the route.
std::optional<unsigned> Hud::routeExclusiveShow(unsigned i, const Fini::Event& event)
{
    if (event.isHandled() || i >= exclusiveShowRegions.size())
        return std::nullopt;
    return exclusiveShowRegions[i];
}

void Hud::declare(Fini::StateDesc& desc)
{
    Fini::addRoute<HudEvents::ShowInventory, &Hud::routeExclusiveShow>(desc);
    Fini::addRoute<HudEvents::ShowHob, &Hud::routeExclusiveShow>(desc);
    Fini::addRoute<HudEvents::ShowPuzzle, &Hud::routeExclusiveShow>(desc);
}
}
