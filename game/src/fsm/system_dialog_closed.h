/*
 * Declares the state in which the system dialog region starts and to which it returns when
 * SystemDialogOpen closes its dialog.
 */
#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/spec/root.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No system dialog shows; a request opens one.
class SystemDialogClosed : public Fini::DefaultState<Root, SystemDialogClosed, RootBase::systemDialogRegion>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::ShowSystemDialog& event);
};
}
