#include "spec/hud/journal.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Journal> journalRegistration;
}
}
