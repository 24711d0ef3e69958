/*
 * Maps effect types to transiters and performs the switch between effects. Effects add themselves
 * during static initialisation; later Render passes its current effect to transit, which looks up
 * the type, hands over parameters, records the type in the game model and starts the transition.
 */
#include "game/src/fsm/location/screen_effect_switcher.h"

#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/location_events.h"

#include "fini/state_base.h"
#include "fini/state_cast.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/logger.h"

#include <any>

namespace FsmStates::LocationStates
{
ScreenEffectSwitcher& ScreenEffectSwitcher::instance()
{
    // Made on first use: the effects register from static initialisers of
    // other files, in no known order.
    static ScreenEffectSwitcher switcher;
    return switcher;
}

bool ScreenEffectSwitcher::registerEffect(int effectType, std::unique_ptr<FsmTransiter> transiter)
{
    ORB_CHECK(transiters_.find(effectType) == transiters_.end());
    transiters_.emplace(effectType, std::move(transiter));
    return true;
}

Fini::Result ScreenEffectSwitcher::transit(
    Fini::StateBase& current, int effectType,
    const std::shared_ptr<const LocationEvents::ScreenEffectParameters>& parameters)
{
    const auto found = transiters_.find(effectType);
    if (found == transiters_.end())
    {
        ORB_LOG_ERROR("%s::switch(): invalid screen effect type %d - ignoring switch attempt", className, effectType);
        return Fini::Result::handled();
    }
    // The std::any holds the shared pointer to const parameters itself, so it can only be read
    // back as exactly that type.
    if (parameters)
        found->second->setParams(std::any(parameters));
    // Written before the transition, while current is still there to reach the model through.
    // Render's constructor reads the value to restore the effect.
    Fini::requireAncestor<GameBase>(current).getModel().setScreenEffect(std::uint32_t(effectType));
    return found->second->transit(current);
}
}
