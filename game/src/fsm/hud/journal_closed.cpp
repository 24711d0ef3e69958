#include "fsm/hud/journal_closed.h"

#include "fsm/hud/journal_open.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<JournalClosed> journalClosedRegistration;
}
}
