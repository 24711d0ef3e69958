/*
 * Watches the keyboard while the item selector is hidden: a press of toggleKey in development mode
 * transits to the open state, and other key events are returned unhandled, so that other states
 * can still take them.
 */
#include "game/src/fsm/location/item_selector_closed.h"

#include "game/src/fsm/location/item_selector_open.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/global_config.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<ItemSelectorClosed> itemSelectorClosedRegistration;
}

void ItemSelectorClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ItemSelectorClosed, FsmEvents::KeyboardEvent>(desc);
}

Fini::Result ItemSelectorClosed::react(const FsmEvents::KeyboardEvent& event)
{
    if (!GlobalConfig::instance().devMode_ || event.kind != FsmEvents::KeyboardEvent::KeyDown || event.key != toggleKey)
        return Fini::Result::unhandled();
    return transit<ItemSelectorOpen>();
}
}
