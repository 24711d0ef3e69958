#include "spec/hud/sides.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Sides> sidesRegistration;
const Fini::StateRegistration<SidesOpen> sidesOpenRegistration;
const Fini::StateRegistration<SidesClosed> sidesClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Sides::initGuiImpl()
{
    return nullptr;
}
}
