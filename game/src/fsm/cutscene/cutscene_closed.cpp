/*
 * Waits until the model records a cutscene, then moves on to CutsceneOpened. The constructor and
 * the RefreshCutscene reaction both post EventDeferredTransit, whose own reaction looks up the
 * name and makes the transit.
 */
#include "game/src/fsm/cutscene/cutscene_closed.h"

#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/game_base.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/model.h"

#include "fini/state_cast.h"
#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<CutsceneClosed> cutsceneClosedRegistration;
}

CutsceneClosed::CutsceneClosed() : game_(Fini::requireAncestor<GameBase>(*this))
{
    // A game loaded during a cutscene opens it again without saving.
    if (game_.hasModel() && game_.getModel().getCutscene().getName())
        postEvent(EventDeferredTransit(false));
}

void CutsceneClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<CutsceneClosed, CutsceneEvents::RefreshCutscene, EventDeferredTransit>(desc);
}

Fini::Result CutsceneClosed::react(const CutsceneEvents::RefreshCutscene& event)
{
    postEvent(EventDeferredTransit(event.save));
    return Fini::Result::handled();
}

Fini::Result CutsceneClosed::react(const EventDeferredTransit& event)
{
    // Checked on arrival as well as before posting, because the model or its cutscene may be gone
    // by the time the posted event is handled.
    if (!game_.hasModel())
        return Fini::Result::handled();
    const auto& name = game_.getModel().getCutscene().getName();
    if (!name)
        return Fini::Result::handled();
    // Has to come before the transit: the constructor of CutsceneOpened reads these parameters.
    getFsm().setParameters(CutsceneOpened::Parameters{*name, event.save});
    return transit<CutsceneOpened>();
}
}
