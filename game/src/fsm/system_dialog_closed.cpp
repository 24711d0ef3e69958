/*
 * Answers a request for a system dialog by leaving its details with the machine and moving to
 * SystemDialogOpen.
 */
#include "game/src/fsm/system_dialog_closed.h"

#include "game/src/fsm/system_dialog_open.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<SystemDialogClosed> systemDialogClosedRegistration;
}

void SystemDialogClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SystemDialogClosed, FsmEvents::ShowSystemDialog>(desc);
}

Fini::Result SystemDialogClosed::react(const FsmEvents::ShowSystemDialog& event)
{
    // Must come before the transition, since the open state's constructor reads these parameters.
    // The empty optionals are details the event does not supply.
    getFsm().setParameters(SystemDialogOpen::Parameters{event.dialogName, event.prompt, std::nullopt, std::nullopt,
                                                        std::nullopt, event.resultHandler, event.promptValue});
    return transit<SystemDialogOpen>();
}
}
