#include "spec/hud/hints.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hints> hintsRegistration;
const Fini::StateRegistration<HintsOpen> hintsOpenRegistration;
const Fini::StateRegistration<HintsClosed> hintsClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hints::initGuiImpl()
{
    return nullptr;
}
}
