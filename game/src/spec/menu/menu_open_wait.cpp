#include "spec/menu/menu_open_wait.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates
{
namespace
{
const Fini::StateRegistration<OpenWait> openWaitRegistration;
}

OpenWait::OpenWait() = default;

OpenWait::~OpenWait() = default;

void OpenWait::declare(Fini::StateDesc&)
{
}
}
