#include "spec/menu/menu_create_profile.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<CreateProfile> createProfileRegistration;
}

CreateProfile::CreateProfile() = default;

CreateProfile::~CreateProfile() = default;

void CreateProfile::declare(Fini::StateDesc&)
{
}
}
