#include "spec/root.h"

#include "spec/spec_fsm_config.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Root> rootRegistration;
}

Root::Root() : StateImpl(L"Orbelline", std::make_unique<SpecFsmConfig>())
{
}

SystemRequirements Root::getSystemRequirements() const
{
    return SystemRequirements{750, 600};
}

bool Root::isIdleCursor(const CrcString& cursor) const
{
    return RootBase::isIdleCursor(cursor) || cursor == CrcString("idle_journal");
}
}
