#pragma once

#include "spec/game.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The menu, region 1 of the Game state. Until the full menus come it starts
// the main-menu game, makes sure a profile is selected and offers a new
// game, continuing the saved one and quitting.
class Menu : public Fini::DefaultState<Game, Menu, 1>
{
public:
    Menu();
};
}
