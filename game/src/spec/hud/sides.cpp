#include "spec/hud/sides.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Sides> sectionRegistration;
const Fini::StateRegistration<SidesOpen> openRegistration;
const Fini::StateRegistration<SidesClosed> closedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Sides::initGuiImpl()
{
    return nullptr;
}
}
