#pragma once

#include "fsm/game_events.h"
#include "spec/menu/menu_active.h"

#include "fini/state_impl.h"

#include <string>

namespace FsmStates::MenuStates::ActiveStates
{
// Waits for the loading screen to end, makes sure a profile is current
// (selecting the first or creating one), then shows the main menu.
class LoadingWait : public Fini::DefaultState<Active, LoadingWait, 0>
{
public:
    // The name of a profile made when there is none.
    static constexpr const char* defaultProfileName = "Player";

    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameEvents::LoadingFinished& event);
    Fini::Result react(const EventContinue& event);
};
}
