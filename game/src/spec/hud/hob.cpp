#include "spec/hud/hob.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hob> hobRegistration;
const Fini::StateRegistration<HobOpen> hobOpenRegistration;
const Fini::StateRegistration<HobClosed> hobClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hob::initGuiImpl()
{
    return nullptr;
}
}
