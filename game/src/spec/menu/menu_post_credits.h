#pragma once

#include "spec/menu/menu_active.h"

#include "fini/state_impl.h"

namespace FsmStates::MenuStates::ActiveStates
{
// The short scene after the credits of a completed game.
class PostCredits : public Fini::State<Active, PostCredits, 0>
{
public:
    PostCredits();
    ~PostCredits() override;

    static void declare(Fini::StateDesc& desc);
};
}
