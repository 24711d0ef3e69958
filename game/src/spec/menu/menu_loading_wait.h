#pragma once

#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/game_events.h"
#include "game/src/spec/menu/menu_active.h"

#include "fini/state_impl.h"

#include <memory>

namespace FsmStates::MenuStates::ActiveStates
{
// Waits for the loading screen to end, then shows the main menu, or first
// the creation of a profile when the store holds none.
class LoadingWait : public Fini::DefaultState<Active, LoadingWait, 0>
{
public:
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    LoadingWait();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameEvents::LoadingFinished& event);
    Fini::Result react(const EventContinue& event);

private:
    std::shared_ptr<FsmTransiter> nextTransiter_;
};
}
