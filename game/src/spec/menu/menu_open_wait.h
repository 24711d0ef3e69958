#pragma once

#include "spec/menu/menu.h"

#include "fini/state_impl.h"

namespace FsmStates::MenuStates
{
// A pause menu asked for while a game loads: it opens once loading is over,
// unless the window has its focus back by then.
class OpenWait : public Fini::State<Menu, OpenWait, 0>
{
public:
    OpenWait();
    ~OpenWait() override;

    static void declare(Fini::StateDesc& desc);
};
}
