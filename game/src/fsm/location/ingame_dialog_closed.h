#pragma once

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/location_base.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No in-game dialog shows; the model's queued message boxes open one.
class IngameDialogClosed : public Fini::DefaultState<Location, IngameDialogClosed, LocationBase::IngameDialogRegion>
{
public:
    IngameDialogClosed();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameEvents::ShowIngameDialog& event);
};
}
