#include "spec/hud/hud.h"

#include "fini/rule_functor.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Hud> hudRegistration;
}

template <unsigned Region>
std::optional<unsigned> Hud::routeTo(unsigned i)
{
    return i == 0 ? std::optional<unsigned>(Region) : std::nullopt;
}

void Hud::declare(Fini::StateDesc& desc)
{
    Fini::addRoute<HudEvents::ShowInventory, &Hud::routeTo<InventoryRegion>>(desc);
    Fini::addRoute<HudEvents::ShowHob, &Hud::routeTo<HobRegion>>(desc);
    Fini::addRoute<HudEvents::ShowPuzzle, &Hud::routeTo<PuzzleRegion>>(desc);
}
}
