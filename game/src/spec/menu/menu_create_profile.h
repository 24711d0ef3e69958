#pragma once

#include "spec/menu/menu_active.h"

#include "fsm/fsm_transiter.h"

#include "fini/state_impl.h"

#include <memory>

namespace FsmStates::MenuStates::ActiveStates
{
// The screen where the player names a new profile.
class CreateProfile : public Fini::State<Active, CreateProfile, 0>
{
public:
    struct Parameters
    {
        bool cancelAllowed = false;
        // Taken when the player cancels.
        std::shared_ptr<FsmTransiter> closeTransiter_;
    };

    CreateProfile();
    ~CreateProfile() override;

    static void declare(Fini::StateDesc& desc);
};
}
