#include "game/src/fsm/location/ingame_dialog_closed.h"

#include "game/src/fsm/location/ingame_dialog_open.h"

#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/model.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<IngameDialogClosed> ingameDialogClosedRegistration;
}

IngameDialogClosed::IngameDialogClosed()
{
    // Boxes queued while no location showed open once one does.
    if (ancestor<Location>().getModel().getMessageCount() > 0)
        postEvent(GameEvents::ShowIngameDialog());
}

void IngameDialogClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<IngameDialogClosed, GameEvents::ShowIngameDialog>(desc);
}

Fini::Result IngameDialogClosed::react(const GameEvents::ShowIngameDialog&)
{
    // A request whose box has gone meanwhile shows nothing.
    if (ancestor<Location>().getModel().getMessageCount() == 0)
        return Fini::Result::handled();
    return transit<IngameDialogOpen>();
}
}
