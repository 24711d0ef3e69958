/*
 * Registers the closed state and turns one key press into a transit to LocationSelectorOpen,
 * provided the config singleton has devMode_ set.
 */
#include "game/src/fsm/fsm_location_selector_closed.h"

#include "game/src/fsm/fsm_location_selector_open.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/global_config.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<LocationSelectorClosed> locationSelectorClosedRegistration;
}

void LocationSelectorClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<LocationSelectorClosed, FsmEvents::KeyboardEvent>(desc);
}

Fini::Result LocationSelectorClosed::react(const FsmEvents::KeyboardEvent& event)
{
    // Every other keyboard event, key-up of the toggle key included, is reported as unhandled.
    if (!GlobalConfig::instance().devMode_ || event.kind != FsmEvents::KeyboardEvent::KeyDown || event.key != toggleKey)
        return Fini::Result::unhandled();
    return transit<LocationSelectorOpen>();
}
}
