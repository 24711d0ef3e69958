#include "spec/menu/menu_select_profile.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<SelectProfile> selectProfileRegistration;
}

SelectProfile::SelectProfile() = default;

SelectProfile::~SelectProfile() = default;

void SelectProfile::declare(Fini::StateDesc&)
{
}
}
