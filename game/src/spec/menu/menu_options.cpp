#include "spec/menu/menu_options.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Options> optionsRegistration;
}

Options::Options() = default;

Options::~Options() = default;

void Options::declare(Fini::StateDesc&)
{
}
}
