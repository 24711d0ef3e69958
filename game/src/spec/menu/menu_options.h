#pragma once

#include "spec/menu/menu_active.h"

#include "fini/state_impl.h"

namespace FsmStates::MenuStates::ActiveStates
{
// The options screen, and the pause menu over a game in progress.
class Options : public Fini::State<Active, Options, 0>
{
public:
    Options();
    ~Options() override;

    static void declare(Fini::StateDesc& desc);
};
}
