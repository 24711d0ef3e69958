#include "spec/hud/hints.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hints> sectionRegistration;
const Fini::StateRegistration<HintsOpen> openRegistration;
const Fini::StateRegistration<HintsClosed> closedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hints::initGuiImpl()
{
    return nullptr;
}
}
