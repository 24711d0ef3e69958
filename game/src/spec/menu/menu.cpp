#include "spec/menu/menu.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Menu> menuRegistration;
}

Menu::Menu()
{
    // The main-menu game plays behind the menu; it is built when nothing runs.
    const Game& game = ancestor<Game>();
    if (!game.isGameInitialized())
        postEvent(GameEvents::GameResetChain_1_ResetModel(ancestor<Root>().getConfig().mainMenuGameRootPath_, 1));
}
}
