#include "fsm/cutscene/cutscene_closed.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<CutsceneClosed> cutsceneClosedRegistration;
}
}
