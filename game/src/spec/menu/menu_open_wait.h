#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/menu/menu.h"

#include "fini/state_impl.h"

namespace FsmStates
{
class GameBase;
class RootBase;
}

namespace FsmStates::MenuStates
{
// A pause menu asked for while a game loads: it opens once loading is over,
// unless the window has its focus back by then.
class OpenWait : public Fini::State<Menu, OpenWait, 0>
{
public:
    struct EventGotoOptions : Fini::EventTyped<EventGotoOptions>
    {
    };
    struct EventGotoClosed : Fini::EventTyped<EventGotoClosed>
    {
    };

    OpenWait();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventGotoOptions& event);
    Fini::Result react(const EventGotoClosed& event);

private:
    RootBase& root_;
    GameBase& game_;
};
}
