#pragma once

#include "spec/menu/menu_active.h"

#include "fini/state_impl.h"

namespace FsmStates::MenuStates::ActiveStates
{
// The list of profiles: highlight, delete, create, and the highlighted one made current on close.
class SelectProfile : public Fini::State<Active, SelectProfile, 0>
{
public:
    SelectProfile();
    ~SelectProfile() override;

    static void declare(Fini::StateDesc& desc);
};
}
