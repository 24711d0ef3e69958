/*
 * Registers the closed journal state with the state machine through a static object.
 */
#include "game/src/fsm/hud/journal_closed.h"

#include "game/src/fsm/hud/journal_open.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<JournalClosed> journalClosedRegistration;
}
}
