#include "spec/hud/hob.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hob> sectionRegistration;
const Fini::StateRegistration<HobOpen> openRegistration;
const Fini::StateRegistration<HobClosed> closedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hob::initGuiImpl()
{
    return nullptr;
}
}
