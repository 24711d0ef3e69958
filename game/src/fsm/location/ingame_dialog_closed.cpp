#include "fsm/location/ingame_dialog_closed.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<IngameDialogClosed> registration;
}
}
