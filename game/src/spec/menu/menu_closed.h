#pragma once

#include "game/src/fsm/menu_events.h"
#include "game/src/spec/menu/menu.h"

#include "fini/state_impl.h"

namespace FsmStates::MenuStates
{
// The menu while the player plays; it answers every request to open.
class Closed : public Fini::State<Menu, Closed, 0>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const Events::OpenMain& event);
    Fini::Result react(const Events::OpenOptions& event);
    Fini::Result react(const Events::OpenCredits& event);
};
}
