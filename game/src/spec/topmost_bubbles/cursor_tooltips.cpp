/*
 * Orders how SetCursorTooltip reaches the two regions: step 0 names the reactive one, step 1 the
 * automatic one if the event is still unhandled, and nullopt ends the route.
 */
#include "game/src/spec/topmost_bubbles/cursor_tooltips.h"

#include "fini/state_registration.h"

namespace FsmStates::TopmostBubbleStates
{
namespace
{
const Fini::StateRegistration<CursorTooltips> cursorTooltipsRegistration;
}

void CursorTooltips::declare(Fini::StateDesc& desc)
{
    Fini::addRoute<TopmostBubbleEvents::SetCursorTooltip, &CursorTooltips::routeCursorTooltip>(desc);
}

std::optional<unsigned> CursorTooltips::routeCursorTooltip(unsigned i, const Fini::Event& event)
{
    if (i == 0)
        return reactiveRegion;
    if (i == 1 && !event.isHandled())
        return autoRegion;
    return std::nullopt;
}
}
