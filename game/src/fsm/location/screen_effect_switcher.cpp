#include "fsm/location/screen_effect_switcher.h"

#include "fsm/fsm_transiter.h"
#include "fsm/location/location_events.h"

#include "fini/state_base.h"
#include "logger/logger.h"

#include <map>

namespace FsmStates::LocationStates
{
namespace
{
// Filled by static initialisers of several files: made on first use.
std::map<int, std::shared_ptr<FsmTransiter>>& effects()
{
    static std::map<int, std::shared_ptr<FsmTransiter>> registered;
    return registered;
}
}

bool ScreenEffectSwitcher::registerEffect(int effectType, std::shared_ptr<FsmTransiter> transiter)
{
    const bool added = effects().emplace(effectType, std::move(transiter)).second;
    ORB_CHECK(added && "screen effect registered twice");
    return true;
}

Fini::Result ScreenEffectSwitcher::transit(
    Fini::StateBase& current, int effectType,
    const std::shared_ptr<const LocationEvents::ScreenEffectParameters>& parameters)
{
    const auto found = effects().find(effectType);
    if (found == effects().end())
    {
        ORB_LOG_ERROR("%s::switch(): invalid screen effect type %d - ignoring switch attempt", "ScreenEffectSwitcher",
                      effectType);
        return Fini::Result::unhandled();
    }
    if (parameters)
        found->second->setParams(parameters);
    return found->second->transit(current);
}
}
