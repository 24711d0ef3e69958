/*
 * Turns a request for an inset frame into a transition: the event's layout path and rectangle
 * become the frame state's parameters, stored before the transit that will need them.
 */
#include "game/src/fsm/location/inset_no_frame.h"

#include "game/src/fsm/location/inset_frame.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<InsetNoFrame> insetNoFrameRegistration;
}

void InsetNoFrame::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<InsetNoFrame, LocationEvents::CreateInsetFrame>(desc);
}

Fini::Result InsetNoFrame::react(const LocationEvents::CreateInsetFrame& event)
{
    getFsm().setParameters(InsetFrame::Parameters{event.guiPath, event.left, event.top, event.right, event.bottom});
    return transit<InsetFrame>();
}
}
